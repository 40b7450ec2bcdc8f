#pragma once

#include "framework/CString.h"
#include "framework/Menu.h"
#include "framework/TreeCtrl.h"
#include "framework/UniqueHandle.h"
#include "tree/control/FolderHeader.h"
#include "tree/control/NoteLayout.h"
#include "tree/control/ScopedFlag.h"
#include "tree/control/StateBitMarks.h"
#include "tree/control/TreeImages.h"
#include "tree/listing/FolderLister.h"
#include "tree/listing/PathBuffer.h"
#include "tree/rules/FolderSelection.h"
#include "tree/rules/ListingTracker.h"
#include "tree/rules/StartFolders.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

// Menu commands of the tree's context menu.
constexpr UINT ID_SUBFOLDER_ENTRY = 32000;
constexpr UINT ID_SELECT_SUBTREE = 32003;
constexpr UINT ID_DESELECT_SUBTREE = 32004;
constexpr UINT ID_DISPLAY_FOLDER = 32005;
constexpr UINT ID_COPY_SIZES = 32006;
constexpr UINT ID_SORT_BY_SIZE = 32007;

// An open item with this many children or more is closed while its subtree
// is marked.
constexpr size_t kMarksInSightLimit = 64;

// A drive's space is asked again after a change on it at most this often.
constexpr DWORD kDriveSpaceIntervalMs = 1000;
// The tree's timer for the spaces that wait; the control's own use low ids.
constexpr UINT_PTR kDriveSpaceTimerId = 0x5150;

// A share bar's width at 96 DPI, scaled for the window's.
constexpr int kBarWidthAt96Dpi = 40;

// Short texts (drive item text, label, first menu entry) fit in this many
// characters, terminator included; paths in kPathCapacity.
constexpr size_t kShortTextCapacity = 100;

// The tree control's style, as the main dialog's template gives it.
constexpr DWORD kFolderTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                                   TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES | TVS_INFOTIP;

// Why the selection changed: the user's input (a press, a key, the menu,
// the command line or F5), whose selection is measured anew even when its
// folders are the same; or a listing that took ticked folders away, which
// changes nothing when its folders are the same.
enum class SelectionCause { Input, Listing };

// What the owner knows of a folder's size: the text its row shows and the
// bytes it stands for; neither for a folder not measured.
struct FolderSize {
    CString text;
    std::optional<uint64_t> bytes;
};

// The check-box tree of drives and folders. It owns the window: input, the
// menu, the items and their images, and the marks in the items' state bits
// (StateBitMarks); the rules it carries out are window-free (tree/rules/),
// and the listings run on the listing threads (tree/listing/). It holds no
// state of the application: what the selection weighs is its owner's, told
// through the events below.
//
// Its files call one way, each only those before it: Events, Images,
// Population (items in the control), Order, Listings, Drives, Selection,
// then Refresh, StartFolders, Header, Figures and Menu, then Input, whose
// handlers the message map (FolderTreeCtrl.cpp) names. Each section below is one file's
// (tests/layering/check_control_calls.py holds them to it).
class CFolderTreeCtrl : public CTreeCtrl {
public:
    // Events, set by the owner; each may be left empty.
    // The selection is about to change: its marks change next.
    std::function<void()> onSelectionChanging;
    // The selection changed: the paths of its topmost ticked folders.
    std::function<void(std::vector<CString> topmost, SelectionCause cause)> onSelectionChanged;
    // F5: everything known of the folders' sizes is old; the selection
    // changes right after.
    std::function<void()> onRefresh;
    // An item was pressed, or chosen by a key or the menu, and became the caret.
    std::function<void()> onItemPressed;
    // Ctrl+C: the owner copies the selection.
    std::function<void()> onCopy;
    // Copy Sizes (Ctrl+Shift+C, or the menu): the owner copies the figures
    // of the folder at this path and of every folder below it, in the
    // tree's order: listed gives the names of a folder's children that the
    // tree shows, in their listing's order (none for a folder it does not
    // show), and bySize says whether the sort is on.
    using ListedChildren = std::function<std::vector<std::wstring>(std::wstring_view folder)>;
    std::function<void(const CString& folder, const ListedChildren& listed, bool bySize)> onCopySizes;
    // Asked once a paint for the ticked rows in view and their parents, and
    // once a sort for an open folder's children: each folder's size, one
    // for each path.
    std::function<void(std::span<const std::wstring_view> folders, std::span<FolderSize> sizes)> sizesOfFolders;
    // Asked as a folder's tooltip is shown: what the owner knows of the
    // folder at that path, and whether its row is ticked.
    std::function<CString(const CString& path, bool ticked)> detailsOfFolder;

    // FolderTreeCtrl.cpp: the window and the message map.
    CFolderTreeCtrl();
    ~CFolderTreeCtrl() override;
    const MessageMap* GetMessageMap() const override;
    // Ends the listings (see FolderLister::Cancel), for an owner that closes
    // and lets them go together with its own threads.
    void CancelListings() { m_listings.Cancel(); }

    // FolderTreeCtrl.Images.cpp: icons, check boxes, rows and indent.
    void InitImageList();
    // Made anew for the window's new DPI.
    void ApplyDpi(UINT dpi);

    // FolderTreeCtrl.Population.cpp: items in the control and the record.
    // Tests build trees of items with it: the child of that text, made as
    // a listing makes one but without a button and without asking the disk
    // (a drive's item below the root); null when its path would not fit.
    HTREEITEM FindOrAddItemForTest(const CString& text, HTREEITEM parent);
    bool GetItemPath(HTREEITEM item, PathBuffer& path) const { return m_selection.ItemPath(item, path); }

    // FolderTreeCtrl.Order.cpp: Sort by Size, off at start. While on, the
    // children of every open folder stand biggest first among the measured,
    // the others after them in listing order; they follow the sizes each
    // time the owner says sizes changed, and a folder is sorted as it opens.
    void SetSortBySize(bool on);
    bool SortsBySize() const { return m_sortBySize; }

    // FolderTreeCtrl.Listings.cpp: listings on the listing threads.
    // Lists the item's folder (unless a listing of it is on its way
    // already) and waits up to kListingWaitMs for it: new subfolders come in
    // with the marks the item gives them when they arrive, at once or later
    // in one insertion.
    void PopulateChildren(HTREEITEM item);
    bool IsListing(HTREEITEM item) const { return m_listings.IsListing(item); }
    bool HasPendingListings() const { return m_listings.HasPending(); }
    // Whether the row's whole probe, asked as it was shown, is on its way.
    bool IsProbing(HTREEITEM item) const { return m_listings.IsProbing(item); }
    // The listing threads (tests hold a listing back through their hook).
    FolderLister& Lister() { return m_listings.Lister(); }

    // FolderTreeCtrl.Drives.cpp: the drives' items.
    void InsertDrives();
    // The drives of these letters (bit 0 for A:) that have no item yet;
    // their first levels are waited for up to firstLevelWaitMs together.
    void InsertDrives(DWORD letters, DWORD firstLevelWaitMs = kDriveListingsWaitMs);

    // FolderTreeCtrl.Selection.cpp: the one change of the selection that
    // every input and command makes: the item's subtree marked, its
    // ancestors judged again, and the selection told to the owner.
    void ApplySelectionChange(HTREEITEM item, bool check);

    // FolderTreeCtrl.Refresh.cpp: F5. The owner is told that sizes are old,
    // the drives and every expanded folder are listed again (new ones in,
    // vanished ones out with all below them), the marks' rules applied to
    // each changed parent, and the selection told anew. Expansion, caret
    // and scroll stay.
    void Refresh();
    // The disk changed in this folder (a path ending in a backslash): when
    // it is open, it is listed again as F5 lists it, the view kept.
    void ListChangedFolder(std::wstring_view folder);
    // A folder was renamed on the disk (full paths, each ending in a
    // backslash): its item takes the new name, with its marks and all below
    // it, and the selection is told anew when the item was in it. A folder
    // moved to another parent is not followed there: it went.
    void FollowRenamedFolder(std::wstring_view from, std::wstring_view to);
    // A folder went from the disk (deleted, or renamed or moved away): its
    // item goes with its ticks, its parent listed again as F5 lists it,
    // open or not.
    void FollowGoneFolder(std::wstring_view folder);
    // The disk changed in this folder: its drive's space is asked again on
    // a listing thread, at most once each kDriveSpaceIntervalMs for a drive.
    void FollowDriveSpace(std::wstring_view folder);

    // FolderTreeCtrl.StartFolders.cpp: ticks each folder named (as on a
    // command line: relative, with forward slashes, extended-length) as a
    // press on its box would, its ancestors listed and opened, the first
    // scrolled into view. Returns at once: each folder is found one level
    // per listing arrival, and the names of those that have no item in the
    // tree are handed to the notice once, when every name is resolved.
    using MissingFoldersNotice = std::function<void(const std::vector<CString>& missing)>;
    void TickFolders(const std::vector<CString>& folders, MissingFoldersNotice notice);
    bool IsResolvingStartFolders() const { return m_startFolders.IsResolving(); }

    // FolderTreeCtrl.Header.cpp: the header over the tree, made by the
    // owner as the tree's sibling (not owned): it shows the columns, a click
    // on "Size" switches Sort by Size, and a divider dragged sets its
    // column's width until it is double-clicked.
    void AttachHeader(HWND header);

    // FolderTreeCtrl.Figures.cpp: the text a row shows beside the item's
    // name (its size, and a drive's free space); empty when none.
    CString RowNoteText(HTREEITEM item) const;

    // Read-only views of the marks and the record of items.
    const FolderSelection& Selection() const { return m_selection; }
    bool IsChecked(HTREEITEM item) const { return m_selection.IsChecked(item); }
    bool IsBold(HTREEITEM item) const { return m_selection.IsBold(item); }

private:
    // FolderTreeCtrl.cpp: the listing threads are told where to post.
    void OnSubclassed() override;

    // FolderTreeCtrl.Events.cpp: the events raised, each only when set.
    void RaiseSelectionChanging() const;
    void RaiseSelectionChanged(SelectionCause cause) const;
    void RaiseRefresh() const;
    void RaiseItemPressed() const;
    void RaiseCopy() const;
    void RaiseCopySizes(HTREEITEM item) const;
    // The owner's sizes of these items' folders, asked at once.
    std::vector<FolderSize> SizesOf(const std::vector<HTREEITEM>& items) const;
    // The item of a folder's path, or null when the tree does not show it.
    HTREEITEM ItemOfPath(std::wstring_view folder) const;
    CString DetailsOf(HTREEITEM item) const;

    // FolderTreeCtrl.Population.cpp.
    const ItemIndex& Items() const { return m_selection.Items(); }
    HTREEITEM InsertDriveItem(wchar_t letter, HTREEITEM after, const CString& text = {});
    HTREEITEM InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                              bool hasSubfolders, HTREEITEM after = TVI_LAST, bool askWhenShown = false);
    // Every item whose children are shown, parents first; or only those
    // with two children or more.
    std::vector<HTREEITEM> ExpandedItems(bool siblingsBelowOnly = false) const;
    // Deletes the item with everything below it, from the control and the record.
    void DeleteChildItem(HTREEITEM item);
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

    // FolderTreeCtrl.Order.cpp. Expands or collapses an item the tree has
    // just listed, so the expansion's notification does not list it again.
    void ExpandWithoutRelisting(HTREEITEM item, UINT code);
    // The order the parent's children are to
    // stand in, put in place (in the control and the record), and every
    // open folder put in order with the view kept.
    std::vector<HTREEITEM> OrderOfChildren(HTREEITEM parent) const;
    void PutChildrenInOrder(HTREEITEM parent, std::vector<HTREEITEM> order);
    void PutChildrenInOrder(HTREEITEM parent);
    void PutOpenFoldersInOrder();

    // FolderTreeCtrl.Listings.cpp. ListChildren asks for a listing (or
    // joins the one on its way; dropVanished: children it no longer holds
    // are deleted) and waits up to waitMs; true when the children are in.
    bool ListChildren(HTREEITEM item, DWORD waitMs, bool dropVanished);
    // FollowGoneFolder of an item: also for a folder whose listing found it
    // gone, so that a folder whose parent went goes with it.
    void FollowGoneItem(HTREEITEM item);
    void ApplyListing(const FolderListing& listing);
    void ApplyDriveFacts(HTREEITEM drive, const DriveFacts& facts, bool wantOpen);
    // Waits, up to ms for all of them together, for the listings on their
    // way of these items.
    void WaitForListings(const std::vector<HTREEITEM>& items, DWORD ms, bool dropVanished);
    // Expands or collapses as asked; an item still being listed with nothing
    // to show yet keeps the wish and opens when its children arrive.
    void ChangeExpansion(HTREEITEM item, UINT code);
    LRESULT OnOpenListed(WPARAM, LPARAM item);
    LRESULT OnSetCursor(WPARAM, LPARAM);

    // FolderTreeCtrl.Selection.cpp. The selection change's first step, for
    // presses, keys and the menu: the item becomes the caret, takes the
    // focus and is listed again, and the owner is told of the press. The
    // listing is waited for up to listingWaitMs; what comes later goes in
    // when it arrives.
    void MakeCaretAndRelist(HTREEITEM item, DWORD listingWaitMs = kListingWaitMs);
    void MarkSubtreeOutOfSight(HTREEITEM item, bool check);

    // FolderTreeCtrl.Refresh.cpp: the drives' spaces whose time has come
    // asked, and the timer set for the others.
    void AskDueDriveSpaces();

    // FolderTreeCtrl.StartFolders.cpp: the resolver's steps carried out,
    // and asked again while they list levels.
    void CarryOut(StartFolderSteps steps);

    // FolderTreeCtrl.Header.cpp.
    void OnHeaderClick(int column);
    void OnHeaderDragged(int column, int width);
    void OnHeaderAutoWidth(int column);
    void ShowColumnsInHeader(const NoteColumns& columns);

    // FolderTreeCtrl.Figures.cpp: each row's figures in their columns (a
    // drive's free space after its name) and its tooltip.
    struct RowNote;
    void OnCustomDraw(NMHDR* header, LRESULT* result);
    RowNote* NoteOf(HTREEITEM item);
    void ClipRowName(const NMTVCUSTOMDRAW& draw);
    void DrawRowNote(const NMTVCUSTOMDRAW& draw);
    void DrawEllipsis(HDC dc, const RowNote& note, const RECT& row) const;
    void DrawShareBar(HDC dc, const RECT& cell, double share) const;
    COLORREF NoteTextColour() const;
    COLORREF BackgroundColour() const;
    // What the rows in view show beside their names, and where, asked as a
    // paint begins.
    void PrepareRowNotes(HDC dc);
    CString DriveNote(HTREEITEM item, CString size) const;
    // Where a row's label ends as drawn: a bold name is measured in bold.
    LONG LabelEnd(HDC dc, HTREEITEM item, const RECT& label) const;
    void OnGetInfoTip(NMHDR* header, LRESULT* result);

    // FolderTreeCtrl.Menu.cpp: the context menu and its commands.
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

    // FolderTreeCtrl.Input.cpp: presses, double-clicks, keys, the control's
    // notifications and the listing threads' arrivals.
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void LeftPress(POINT point, UINT expandCode);
    void PressOn(HTREEITEM item, UINT hitFlags, UINT expandCode);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnChar(UINT character, UINT repeatCount, UINT flags);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnGetDispInfo(NMHDR* header, LRESULT* result);
    void OnItemChanging(NMHDR* header, LRESULT* result);
    LRESULT OnToggleItem(WPARAM, LPARAM item);
    LRESULT OnListingReady(WPARAM, LPARAM);
    LRESULT OnSizesChanged(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);

    TreeImages m_images;
    StateBitMarks m_marks{*this};
    FolderSelection m_selection{m_marks};
    ListingTracker m_listings;
    int m_redrawPauses = 0;
    // Set while the tree expands an item it has just listed.
    bool m_expandingWithoutRelisting = false;
    // What the last left press hit, for the second press of a double-click.
    struct LastPress {
        HTREEITEM item = nullptr;
        UINT hitFlags = 0;
    };
    LastPress m_lastPress;
    // Set from Shift+F10 until its F10 is released or another key is pressed.
    bool m_swallowF10Release = false;
    bool m_sortBySize = false;
    // Each drive's space: when it was last asked, and the drives whose
    // changes wait for their next question.
    DWORD m_spaceAskedAt[26] = {};
    bool m_spaceAsked[26] = {};
    bool m_spaceDue[26] = {};
    StartFolders m_startFolders;
    MissingFoldersNotice m_missingFoldersNotice;
    // The paint under way: each row in view with its figures, the font
    // they are drawn in and the gap between their parts.
    struct RowNote {
        HTREEITEM item = nullptr;
        CString size;
        // A drive's free space, after its name.
        CString space;
        // What the bar shows: the share of the parent's size, or of a
        // drive's capacity in use.
        std::optional<double> share;
        LONG labelEnd = 0;
        bool bold = false;
        // Cut at the names' column; drawn in these colours.
        bool cut = false;
        COLORREF textColour = 0;
        COLORREF backColour = 0;
    };
    std::vector<RowNote> m_rowNotes;
    HFONT m_noteFont = nullptr;
    LONG m_noteGap = 0;
    COLORREF m_noteColour = 0;
    COLORREF m_noteBack = 0;
    // The columns as last drawn, and the sideways scroll they were drawn at.
    NoteColumns m_columns;
    int m_columnsScroll = 0;
    bool m_columnsDrawn = false;
    // The DC's clip before a cut row's name was clipped, put back after it.
    UniqueGdiObject m_clipBefore;
    bool m_hadClip = false;
    // The control's font made bold, as a marked row's name is drawn, for
    // the control's font it was made from.
    UniqueGdiObject m_boldFont;
    HFONT m_boldFrom = nullptr;
    // The header, and the widths the user dragged in it (tree client
    // pixels), each until its divider is double-clicked.
    FolderHeader m_header;
    std::optional<LONG> m_draggedWidths[FolderHeader::kColumns];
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

// Posted to the tree by a listing thread when a listing is ready.
constexpr UINT WM_APP_LISTING_READY = WM_APP + 3;

// Posted to the tree itself to open an item whose children have just come.
constexpr UINT WM_APP_OPEN_LISTED = WM_APP + 4;

// Posted to the tree by its owner when the sizes it knows changed: the rows
// are drawn anew, and sorted anew while the sort is on.
constexpr UINT WM_APP_SIZES_CHANGED = WM_APP + 5;
