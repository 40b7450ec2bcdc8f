#pragma once

#include "framework/CString.h"
#include "framework/ImageList.h"
#include "framework/Menu.h"
#include "framework/Static.h"
#include "framework/TreeCtrl.h"
#include "res/resource.h"
#include "size/SizeEngine.h"
#include "tree/ItemIndex.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Menu commands of the tree's context menu.
constexpr UINT ID_SUBFOLDER_ENTRY = 32000;
constexpr UINT ID_SELECT_SUBTREE = 32003;
constexpr UINT ID_DESELECT_SUBTREE = 32004;
constexpr UINT ID_DISPLAY_FOLDER = 32005;

// How often the status line follows the running total.
constexpr UINT kStatusTimerPeriodMs = 800;

// Paths, patterns and entry paths fit in this many characters, terminator
// included; short texts (drive item text, label, first menu entry) in
// kShortTextCapacity.
constexpr size_t kPathCapacity = 1000;
constexpr size_t kShortTextCapacity = 100;
using PathBuffer = wchar_t[kPathCapacity];

// Images of the tree's image list, in the order the icons are loaded.
enum TreeImage : int {
    kImageFolderClosed = 0,
    kImageFolderOpen = 1,
    kImageDriveCdrom = 2,
    kImageDriveRemovable = 3,
    kImageDriveFloppy = 4,
    kImageDriveFixed = 5,
    kImageComputer = 6,
};

// The icon of each image, in image order: the one table both are read from.
struct TreeIcon {
    TreeImage image;
    int resourceId;
};
constexpr TreeIcon kTreeIcons[] = {
    {kImageFolderClosed, IDI_FOLDER_CLOSED}, {kImageFolderOpen, IDI_FOLDER_OPEN},
    {kImageDriveCdrom, IDI_DRIVE_CDROM},     {kImageDriveRemovable, IDI_DRIVE_REMOVABLE},
    {kImageDriveFloppy, IDI_DRIVE_FLOPPY},   {kImageDriveFixed, IDI_DRIVE_FIXED},
    {kImageComputer, IDI_COMPUTER},
};
constexpr bool IconsInImageOrder()
{
    for (int index = 0; index < static_cast<int>(std::size(kTreeIcons)); ++index) {
        if (kTreeIcons[index].image != index)
            return false;
    }
    return true;
}
static_assert(IconsInImageOrder(), "an image's index is its place in the icon table");

// The tree control's style, as the main dialog's template gives it.
constexpr DWORD kFolderTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                                   TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES | TVS_INFOTIP;

// The check-box tree of drives and folders. The control's items are the only
// record of the selection; the tree's shape and texts are also kept in an
// index filled where items are inserted, so walks need not ask the control.
class CFolderTreeCtrl : public CTreeCtrl {
public:
    CFolderTreeCtrl() = default;
    ~CFolderTreeCtrl() override = default;

    const MessageMap* GetMessageMap() const override;

    // Population and paths.
    void InitImageList();
    void InsertDrives();
    void InsertDrive(const wchar_t* rootPath);
    void PopulateChildren(HTREEITEM item);
    HTREEITEM FindOrInsertChild(const CString& text, HTREEITEM parent);
    HTREEITEM InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                              bool hasSubfolders, HTREEITEM after = TVI_LAST);
    // Deletes the item with everything below it, from the control and the index.
    void DeleteChildItem(HTREEITEM item);
    bool HasSubfolders(const wchar_t* path) const;
    // Writes the item's path, ending with a backslash, or leaves the buffer
    // empty (null item, TVI_ROOT, or a path that would not fit).
    bool GetItemPath(HTREEITEM item, PathBuffer& path) const;
    // The parent, text and children as the control holds them, from the index.
    HTREEITEM ParentOf(HTREEITEM item) const { return m_items.Parent(item); }
    const CString& TextOf(HTREEITEM item) const { return m_items.Text(item); }
    const std::vector<HTREEITEM>& ChildrenOf(HTREEITEM item) const { return m_items.Children(item); }

    // Selection marks.
    bool IsChecked(HTREEITEM item) const;
    bool IsBold(HTREEITEM item) const;
    void CheckSubtree(HTREEITEM item);
    void UncheckSubtree(HTREEITEM item);
    bool AnyChildBold(HTREEITEM item) const;

    // The one change of the selection that every input and command makes:
    // the item's subtree marked, its ancestors judged again, the selection
    // collected and handed to the size engine, the status line refreshed.
    void ApplySelectionChange(HTREEITEM item, bool check);

    // Ticks each folder named (as on a command line: relative, with forward
    // slashes, extended-length) as a press on its box would, its ancestors
    // listed and opened, the first scrolled into view. Returns the names of
    // those that have no item in the tree.
    std::vector<CString> TickFolders(const std::vector<CString>& folders);

    // F5: every cached size forgotten, the drives and every expanded folder
    // listed again (new ones in, vanished ones out with all below them), the
    // marks' rules applied to each changed parent, the selection collected
    // and counted again from 0. Expansion, caret and scroll stay.
    void Refresh();

    // Selected-folder collection.
    void CollectSelectedFolders();
    const std::vector<CString>& GetSelectedPaths() const { return m_selectedPaths; }

    // Status line.
    // Also asks the size engine to tell the tree when a run finishes, so the
    // final figure shows at once.
    void SetStatusControl(CStatic* status);
    void UpdateStatusText();
    const CSizeEngine& GetSizeEngine() const { return m_sizeEngine; }

    // Mouse presses, keys, expansion and the context menu's commands.
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnChar(UINT character, UINT repeatCount, UINT flags);
    void OnContextMenu(HWND window, POINT screenPoint);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnItemChanging(NMHDR* header, LRESULT* result);
    LRESULT OnToggleItem(WPARAM, LPARAM item);
    LRESULT OnRunFinished(WPARAM, LPARAM);
    void OnDisplayFolder();
    void OnSelectSubtree();
    void OnDeselectSubtree();
    HMENU GetContextMenu() const { return m_contextMenu.GetSafeHmenu(); }

private:
    HTREEITEM InsertNewChild(const CString& text, HTREEITEM parent, const wchar_t* path, HTREEITEM after = TVI_LAST);
    static CString DriveText(const wchar_t* rootPath);
    // Lists the item again; children the listing no longer holds are added
    // to vanished (left in place).
    void PopulateChildren(HTREEITEM item, std::vector<HTREEITEM>* vanished);
    void RefreshDrives();
    void RefreshExpandedFolders(std::vector<HTREEITEM>& changed);
    void SetMarks(HTREEITEM item, bool checked, bool bold);
    void MarkSubtree(HTREEITEM item, bool checked);
    void UpdateAncestors(HTREEITEM item);
    void CollectBelow(HTREEITEM item, UINT marks);
    HTREEITEM MakeCaretAndRelistAt(POINT point, UINT& hitFlags);
    void LeftPress(POINT point, UINT expandCode);
    void MakeCaretAndRelist(HTREEITEM item);
    void ExpandWithoutRelisting(HTREEITEM item, UINT code);
    HTREEITEM FindChildNamed(HTREEITEM parent, std::wstring_view name) const;
    HTREEITEM ItemForFolder(const std::wstring& folder);
    void ShowContextMenu(HTREEITEM item, POINT point);
    void ShowCaretMenu();
    void AppendCheckedDescendants(HTREEITEM item);

    CMenu m_contextMenu;
    CStatic* m_pStatus = nullptr;
    CImageList m_imageList;
    std::vector<CString> m_selectedPaths;
    CSizeEngine m_sizeEngine;
    CString m_lastStatus;
    ItemIndex m_items;
    // Set while the tree expands an item it has just listed, so the
    // expansion's notification does not list it a second time.
    bool m_expandingWithoutRelisting = false;
    // Set while the tree writes a check mark itself; any other change of a
    // check mark comes from the control and is refused.
    bool m_writingCheck = false;
    // Set from Shift+F10 until its F10 is released or another key is pressed.
    bool m_swallowF10Release = false;
};

// Posted to the tree for a check mark the control tried to change: the same
// change, made as a press on the item's box would make it.
constexpr UINT WM_APP_TOGGLE_ITEM = WM_APP + 1;

// Posted to the tree by the size engine's worker when a run has finished.
constexpr UINT WM_APP_RUN_FINISHED = WM_APP + 2;
