#pragma once

#include "app/SelectionStatus.h"
#include "tree/control/FolderTreeCtrl.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

// A real tree-view control, styled as in the main dialog, in a shown
// top-level window of the test process, attached to a CFolderTreeCtrl. The
// window measures the tree's selection as the main dialog does, once a test
// gives it a status line (FollowSizes).
class TreeWindow {
public:
    explicit TreeWindow(const SizeEngineOptions& options = {});
    ~TreeWindow();
    TreeWindow(const TreeWindow&) = delete;
    TreeWindow& operator=(const TreeWindow&) = delete;

    CFolderTreeCtrl& Tree() { return m_tree; }
    HWND Frame() const { return m_frame; }
    void ShowStatusIn(CStatic* line) { m_status.Attach(m_frame, line); }
    SelectionStatus& Status() { return m_status; }
    const std::vector<CString>& SelectedPaths() const { return m_status.Session().SelectedPaths(); }
    CSizeEngine& SizeEngine() { return m_status.Session().Engine(); }

    // The item reached from the top by these texts, or null.
    HTREEITEM Find(std::initializer_list<const wchar_t*> texts);
    HTREEITEM Find(const std::vector<std::wstring>& texts);
    std::vector<std::wstring> ChildTexts(HTREEITEM parent);
    std::wstring Path(HTREEITEM item);
    // The images and the drives in, P: listed and open: the name on P: of
    // a work folder made there (P:\name\).
    std::wstring OpenDriveP(const std::wstring& workRoot);
    // Paints, so that Wine creates the check-box images and hit tests see them.
    void Paint();

private:
    HWND m_frame = nullptr;
    CFolderTreeCtrl m_tree;
    SelectionStatus m_status;
};

// A simple item tree for mark tests: inserts texts below parent.
HTREEITEM AddItem(CFolderTreeCtrl& tree, HTREEITEM parent, const wchar_t* text);

// Pumps pending messages of this thread.
void PumpMessages();
