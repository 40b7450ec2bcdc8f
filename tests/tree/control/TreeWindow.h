#pragma once

#include "tree/control/FolderTreeCtrl.h"

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A real tree-view control, styled as in the main dialog, in a shown
// top-level window of the test process, attached to a CFolderTreeCtrl. It
// keeps the topmost folders of each selection the tree hands on, and
// measures nothing (tests/status/MeasuredTreeWindow.h does).
class TreeWindow {
public:
    TreeWindow();
    virtual ~TreeWindow();
    TreeWindow(const TreeWindow&) = delete;
    TreeWindow& operator=(const TreeWindow&) = delete;

    CFolderTreeCtrl& Tree() { return m_tree; }
    HWND Frame() const { return m_frame; }
    // The topmost folders of the selection the tree last handed on.
    const std::vector<CString>& SelectedPaths() const { return m_selected; }

    // The item reached from the top by these texts, or null.
    HTREEITEM Find(std::initializer_list<const wchar_t*> texts);
    HTREEITEM Find(const std::vector<std::wstring>& texts);
    std::vector<std::wstring> ChildTexts(HTREEITEM parent);
    std::wstring Path(HTREEITEM item);
    // The images and the drives in, P: listed and open: the name on P: of
    // a work folder made there (P:\name\).
    std::wstring OpenDriveP(const std::wstring& workRoot);
    // A header over the tree, as the main dialog makes it, attached to the
    // tree; the tree gives up its top for it.
    HWND AddHeader();
    // Paints, so that Wine creates the check-box images and hit tests see them.
    void Paint();

    // A message of the frame's other than the tree's notifications: true
    // when handled.
    virtual bool OnFrameMessage(UINT message, WPARAM wParam);

protected:
    // Keeps each selection handed on, then hands it to the handler set
    // before, if any.
    void KeepSelections();

private:
    HWND m_frame = nullptr;
    CFolderTreeCtrl m_tree;
    std::vector<CString> m_selected;
};

// Runs this thread's messages until the condition holds, at most timeoutMs:
// whether it held.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

// Lists the item's folder and waits until its listing is in: the control
// waits a moment for it, and a loaded machine can take longer.
void ListNow(CFolderTreeCtrl& tree, HTREEITEM item);

// A simple item tree for mark tests: inserts texts below parent.
HTREEITEM AddItem(CFolderTreeCtrl& tree, HTREEITEM parent, const wchar_t* text);

// Pumps pending messages of this thread.
void PumpMessages();
