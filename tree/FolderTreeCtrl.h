#pragma once

#include "framework/CString.h"
#include "framework/ImageList.h"
#include "framework/Menu.h"
#include "framework/Static.h"
#include "framework/TreeCtrl.h"
#include "res/resource.h"
#include "size/SizeEngine.h"
#include "tree/FolderLister.h"
#include "tree/FolderSelection.h"
#include "tree/ListingTracker.h"
#include "tree/ScopedFlag.h"
#include "tree/SelectionSession.h"
#include "tree/StateBitMarks.h"
#include "tree/StartFolders.h"
#include "tree/StatusLine.h"
#include "tree/TreeImages.h"

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Menu commands of the tree's context menu.
constexpr UINT ID_SUBFOLDER_ENTRY = 32000;
constexpr UINT ID_SELECT_SUBTREE = 32003;
constexpr UINT ID_DESELECT_SUBTREE = 32004;
constexpr UINT ID_DISPLAY_FOLDER = 32005;

// An open item with this many children or more is closed while its subtree
// is marked.
constexpr size_t kMarksInSightLimit = 64;

// Short texts (drive item text, label, first menu entry) fit in this many
// characters, terminator included; paths in kPathCapacity.
constexpr size_t kShortTextCapacity = 100;


// The tree control's style, as the main dialog's template gives it.
constexpr DWORD kFolderTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                                   TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES | TVS_INFOTIP;

// The check-box tree of drives and folders. Who owns what:
// - CFolderTreeCtrl owns the window: the message map, input, the menu, the
//   items in the control and their images (TreeImages), and the marks in
//   the items' state bits (StateBitMarks, the MarkStore). It calls the
//   classes below; they call it back only through what they are given.
// - FolderSelection owns the rules of the marks and, in its ItemIndex, the
//   record of items (parent, text, children), without a window.
// - ListingTracker owns the listing threads (FolderLister), the listings on
//   their way with their tickets and wishes, the openings still to come, and
//   what a finished listing changes; the control carries that out.
// - SelectionSession owns the hand-off to the size engine: the topmost
//   ticks, the engine (CSizeEngine) and the status line's text, written to
//   a StatusSink (the dialog's static control, StaticStatusLine).
// - StartFolders owns the command line's folders on their way to their
//   items, and asks the tree for listings and ticks through StartFolderTree.
// Within the control the files call one way, each only those before it:
// Population (items in the control), Listings, StatusText, SelectionChange,
// then Refresh, StartFolderTicks and ContextMenu, then Input, whose handlers
// the message map (FolderTreeCtrl.cpp) names.
class CFolderTreeCtrl : public CTreeCtrl {
public:
    CFolderTreeCtrl();
    // The walks and the listings are let go together, so the process waits
    // for them one bound, not one after the other.
    ~CFolderTreeCtrl() override;

    const MessageMap* GetMessageMap() const override;

    // Set-up by the dialog.
    void InitImageList();
    // Icons, check boxes, rows and indent made for the window's new DPI.
    void ApplyDpi(UINT dpi);
    void InsertDrives();
    // The drives of these letters (bit 0 for A:) that have no item yet;
    // their first levels are waited for up to firstLevelWaitMs together.
    void InsertDrives(DWORD letters, DWORD firstLevelWaitMs = kDriveListingsWaitMs);
    void SetStatusControl(CStatic* status);

    // Population and paths.
    // Lists the item's folder on the listing threads (unless a listing of it
    // is on its way already) and waits up to kListingWaitMs for it: new
    // subfolders come in with the marks the item gives them when they
    // arrive, at once or later in one insertion.
    void PopulateChildren(HTREEITEM item);
    bool IsListing(HTREEITEM item) const { return m_listings.IsListing(item); }
    bool HasPendingListings() const { return m_listings.HasPending(); }
    // The listing threads (tests hold a listing back through their hook).
    FolderLister& Lister() { return m_listings.Lister(); }
    HTREEITEM FindOrInsertChild(const CString& text, HTREEITEM parent);
    bool HasSubfolders(const wchar_t* path) const;
    bool GetItemPath(HTREEITEM item, PathBuffer& path) const { return m_selection.ItemPath(item, path); }

    // The one change of the selection that every input and command makes:
    // the item's subtree marked, its ancestors judged again, the selection
    // collected and handed to the size engine, the status line refreshed.
    void ApplySelectionChange(HTREEITEM item, bool check);

    // Ticks each folder named (as on a command line: relative, with forward
    // slashes, extended-length) as a press on its box would, its ancestors
    // listed and opened, the first scrolled into view. Returns at once: each
    // folder is found one level per listing arrival, and the names of those
    // that have no item in the tree are handed to the notice once, when
    // every name is resolved.
    using MissingFoldersNotice = StartFolders::MissingFoldersNotice;
    void TickFolders(const std::vector<CString>& folders, MissingFoldersNotice notice);
    bool IsResolvingStartFolders() const { return m_startFolders.IsResolving(); }

    // F5: every cached size forgotten, the drives and every expanded folder
    // listed again (new ones in, vanished ones out with all below them), the
    // marks' rules applied to each changed parent, the selection collected
    // and counted again from 0. Expansion, caret and scroll stay.
    void Refresh();

    // The topmost ticks handed to the size engine, and the status line.
    void CollectSelectedFolders();
    const std::vector<CString>& GetSelectedPaths() const { return m_session.SelectedPaths(); }
    void UpdateStatusText();

    // Read-only views: the marks and the record of items, the size engine.
    const FolderSelection& Selection() const { return m_selection; }
    const CSizeEngine& SizeEngine() const { return m_session.Engine(); }
    // Tests hold a walk back through its hook.
    CSizeEngine& SizeEngine() { return m_session.Engine(); }
    bool IsChecked(HTREEITEM item) const { return m_selection.IsChecked(item); }
    bool IsBold(HTREEITEM item) const { return m_selection.IsBold(item); }

private:
    // Tells the listing threads and the size engine where to post their
    // results, and asks the engine to tell the tree when a run finishes, so
    // the final figure shows at once.
    void OnSubclassed() override;

    const ItemIndex& Items() const { return m_selection.Items(); }

    // Population.
    HTREEITEM InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                              bool hasSubfolders, HTREEITEM after = TVI_LAST);
    // Deletes the item with everything below it, from the control and the record.
    void DeleteChildItem(HTREEITEM item);
    void ApplyDriveFacts(HTREEITEM drive, const DriveFacts& facts, bool wantOpen);
    // Waits, up to ms for all of them together, for the listings on their
    // way of these items.
    void WaitForListings(const std::vector<HTREEITEM>& items, DWORD ms, bool dropVanished);

    // Listings on the listing threads. ListChildren asks for one (or joins
    // the one on its way; dropVanished: children it no longer holds are
    // deleted) and waits up to waitMs; true when the children are in.
    bool ListChildren(HTREEITEM item, DWORD waitMs, bool dropVanished);
    void ApplyListing(const FolderListing& listing);
    LRESULT OnListingReady(WPARAM, LPARAM);
    LRESULT OnOpenListed(WPARAM, LPARAM item);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    // Expands or collapses as asked; an item still being listed with nothing
    // to show yet keeps the wish and opens when its children arrive.
    void ChangeExpansion(HTREEITEM item, UINT code);

    // Redrawing off while it lives; scopes nest, and the last one to end
    // turns it back on and repaints.
    class RedrawPause {
    public:
        explicit RedrawPause(CFolderTreeCtrl& tree);
        ~RedrawPause();
        RedrawPause(const RedrawPause&) = delete;
        RedrawPause& operator=(const RedrawPause&) = delete;

    private:
        CFolderTreeCtrl& m_tree;
    };
    class StartFolderHost;

    // The status line once its hold-back after a hand-off is over, on a
    // timer of the tree's.
    void FollowHeldStatus();
    void OnTimer(UINT_PTR id);

    // The selection change's first step, for presses, keys and the menu: the
    // item becomes the caret, takes the focus, is listed again, and the
    // status line is refreshed. The listing is waited for up to
    // listingWaitMs; what comes later goes in when it arrives.
    void MakeCaretAndRelist(HTREEITEM item, DWORD listingWaitMs = kListingWaitMs);
    void MarkSubtreeOutOfSight(HTREEITEM item, bool check);
    // Expands or collapses an item the tree has just listed, so the
    // expansion's notification does not list it again.
    void ExpandWithoutRelisting(HTREEITEM item, UINT code);

    // Input: presses, double-clicks, keys and the control's notifications.
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void LeftPress(POINT point, UINT expandCode);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnChar(UINT character, UINT repeatCount, UINT flags);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnItemChanging(NMHDR* header, LRESULT* result);
    LRESULT OnToggleItem(WPARAM, LPARAM item);

    // The context menu and its commands.
    void OnRButtonDown(UINT flags, POINT point);
    void OnContextMenu(HWND window, POINT screenPoint);
    void ShowContextMenu(HTREEITEM item, POINT point);
    void ShowCaretMenu();
    DWORD MenuListingWaitMs(HTREEITEM item) const;
    void AppendListedFolders(const std::vector<HTREEITEM>& checked);
    // The menu sends its commands by position (WM_MENUCOMMAND).
    LRESULT OnMenuCommandByPosition(WPARAM position, LPARAM menu);
    // Display Folder, Select and Deselect, for the caret item.
    void OnMenuCommand(UINT id);

    StaticStatusLine m_statusLine;
    TreeImages m_images;
    SelectionSession m_session;
    StateBitMarks m_marks{*this};
    FolderSelection m_selection{m_marks};
    ListingTracker m_listings;
    int m_redrawPauses = 0;
    // Set while the tree expands an item it has just listed.
    bool m_expandingWithoutRelisting = false;
    // Set from Shift+F10 until its F10 is released or another key is pressed.
    bool m_swallowF10Release = false;
    StartFolders m_startFolders;
    // The context menu last shown, the items its listed entries stand for
    // and the position of the first of them.
    CMenu m_contextMenu;
    std::vector<HTREEITEM> m_menuListed;
    size_t m_menuListedFrom = 0;
};

inline bool IsExpanded(const CTreeCtrl& tree, HTREEITEM item)
{
    return (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// The pointer over the window changes at once, not at the mouse's next move.
void ShowCursorChange(HWND window);

// Posted to the tree for a check mark the control tried to change: the same
// change, made as a press on the item's box would make it.
constexpr UINT WM_APP_TOGGLE_ITEM = WM_APP + 1;

// Posted to the tree by the size engine's worker when a run has finished.
constexpr UINT WM_APP_RUN_FINISHED = WM_APP + 2;

// Posted to the tree by a listing thread when a listing is ready.
constexpr UINT WM_APP_LISTING_READY = WM_APP + 3;

// Posted to the tree itself to open an item whose children have just come.
constexpr UINT WM_APP_OPEN_LISTED = WM_APP + 4;
