#include "tree/control/FolderTreeCtrl.h"

// Input: presses, double-clicks and keys, and the control's own changes.
//
// The tree takes its double-clicks and keys itself rather than leaving them
// to the control: the control would toggle a check box or expand a subtree
// by itself, past the selection change and the listing every other way of
// input makes. Space, a double-click on a box, the expansion keys, Shift+F10
// and the menu key all end in the same calls as a press.

// A left press on an item: its box toggles the tick, anywhere else on it the
// expansion changes as asked. Neither press reaches the control's own
// handling, so the control never toggles a check box or expands an item by
// itself.
void CFolderTreeCtrl::LeftPress(POINT point, UINT expandCode)
{
    UINT hitFlags = 0;
    HTREEITEM item = HitTest(point, &hitFlags);
    PressOn(item, hitFlags, expandCode);
}

void CFolderTreeCtrl::PressOn(HTREEITEM item, UINT hitFlags, UINT expandCode)
{
    m_lastPress = LastPress{item, hitFlags};
    if (!item)
        return;
    MakeCaretAndRelist(item);
    if (hitFlags & TVHT_ONITEMSTATEICON)
        ApplySelectionChange(item, !IsChecked(item));
    else
        ChangeExpansion(item, expandCode);
}

void CFolderTreeCtrl::OnLButtonDown(UINT, POINT point)
{
    LeftPress(point, TVE_TOGGLE);
}

// The second press of a double-click, on what the first one pressed. On a
// check box it toggles again, as a second click would; elsewhere on an item
// it leaves the folder open, so a double-click always opens a folder
// whatever its first press did. A folder that the first press closed can
// move the rows under the pointer (the control scrolls back to stay full):
// the second press must not land on another row.
void CFolderTreeCtrl::OnLButtonDblClk(UINT, POINT point)
{
    if (m_lastPress.item && Items().Contains(m_lastPress.item)) {
        const LastPress first = m_lastPress;
        PressOn(first.item, first.hitFlags, TVE_EXPAND);
        return;
    }
    LeftPress(point, TVE_EXPAND);
}

// Space ticks the caret item as a press on its box does; the control never
// toggles a box itself. A held key's repeats change nothing more. "*" opens
// one level only: the control would expand the whole subtree, listing every
// folder below on this thread.
void CFolderTreeCtrl::OnKeyDown(UINT key, UINT, UINT flags)
{
    // A Shift+F10 whose F10 release the menu's own loop took has nothing
    // left to swallow.
    m_swallowF10Release = false;
    HTREEITEM caret = GetSelectedItem();
    switch (key) {
    case VK_SPACE:
        if (caret && !(flags & KF_REPEAT)) {
            MakeCaretAndRelist(caret);
            ApplySelectionChange(caret, !IsChecked(caret));
        }
        return;
    case VK_APPS:
        ShowCaretMenu();
        return;
    case VK_F5:
        Refresh();
        return;
    case 'C':
        if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
            if (GetKeyState(VK_SHIFT) < 0)
                RaiseCopySizes(caret);
            else
                RaiseCopy();
            return;
        }
        Default();
        return;
    case VK_MULTIPLY:
        if (caret) {
            MakeCaretAndRelist(caret);
            ChangeExpansion(caret, TVE_EXPAND);
        }
        return;
    // The control sends no expanding notification for an item without a
    // button, so a folder that has gained subfolders since it was listed
    // would never open: list it first, as a press does, then let the control
    // expand it (or move into it) without listing it again.
    // A folder still being listed opens when its children arrive.
    case VK_RIGHT:
    case VK_ADD:
        if (caret)
            PopulateChildren(caret);
        if (caret && IsListing(caret) && !IsExpanded(*this, caret)) {
            ChangeExpansion(caret, TVE_EXPAND);
            return;
        }
        {
            const ScopedFlag expanding(m_expandingWithoutRelisting);
            Default();
        }
        return;
    // Closing a folder still being listed takes back the wish to open it.
    case VK_LEFT:
    case VK_SUBTRACT:
        if (caret)
            m_listings.SetWantOpen(caret, false);
        Default();
        return;
    default:
        Default();
        return;
    }
}

// The space's character and release would reach the control's own
// handling otherwise, which could toggle the box a second time.
void CFolderTreeCtrl::OnChar(UINT character, UINT, UINT)
{
    if (character != L' ')
        Default();
}

void CFolderTreeCtrl::OnKeyUp(UINT key, UINT, UINT)
{
    if (key != VK_SPACE && key != VK_APPS)
        Default();
}

// Shift+F10 and the menu key are taken here, on their press, and their
// releases are kept from the platform, which would ask for the menu again or
// (for F10) open the window's own menu. F10 alone keeps its meaning.
void CFolderTreeCtrl::OnSysKeyDown(UINT key, UINT, UINT flags)
{
    m_swallowF10Release = false;
    if (key == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        m_swallowF10Release = true;
        ShowCaretMenu();
        return;
    }
    // Alt+F4 closes the window wherever the focus is; Wine's tree-view
    // swallows it. This is the request the platform's default handling
    // makes on Windows.
    if (key == VK_F4 && (flags & KF_ALTDOWN)) {
        PostMessageW(GetAncestor(m_hWnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    Default();
}

void CFolderTreeCtrl::OnSysKeyUp(UINT key, UINT, UINT)
{
    if (key == VK_F10 && m_swallowF10Release) {
        m_swallowF10Release = false;
        return;
    }
    Default();
}

// Whatever else makes the control flip a check box by itself (on Windows,
// accessibility tools can) is refused here and made again, once the
// notification is over, as the selection change a box press makes.
void CFolderTreeCtrl::OnItemChanging(NMHDR* header, LRESULT* result)
{
    *result = FALSE;
    const auto* change = reinterpret_cast<const NMTVITEMCHANGE*>(header);
    const UINT before = (change->uStateOld & TVIS_STATEIMAGEMASK) >> 12;
    const UINT after = (change->uStateNew & TVIS_STATEIMAGEMASK) >> 12;
    // A new item's first image (from none) is the control's to give.
    if (m_marks.IsWriting() || !(change->uChanged & TVIF_STATE) || before == 0 || before == after)
        return;
    *result = TRUE;
    PostMessageW(m_hWnd, WM_APP_TOGGLE_ITEM, 0, reinterpret_cast<LPARAM>(change->hItem));
}

LRESULT CFolderTreeCtrl::OnToggleItem(WPARAM, LPARAM lParam)
{
    // Posted: the item may have been deleted since.
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    if (!m_selection.Items().Contains(item))
        return 0;
    MakeCaretAndRelist(item);
    ApplySelectionChange(item, !IsChecked(item));
    return 0;
}

// An expansion the tree did not start itself (keys, the platform) lists the
// folder first, as a press would, so it never opens onto stale or missing
// subfolders. A folder whose listing is still on its way, with nothing to
// show yet, stays closed and opens when its children arrive.
void CFolderTreeCtrl::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    *result = FALSE;
    // The ANSI form has action and itemNew.hItem at the same offsets.
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    constexpr UINT kActionBits = TVE_EXPAND | TVE_COLLAPSE;
    const HTREEITEM item = change->itemNew.hItem;
    // A folder opens in the order the sort gives, before it is drawn.
    if ((change->action & kActionBits) == TVE_EXPAND && m_sortBySize)
        PutChildrenInOrder(item);
    if (m_expandingWithoutRelisting)
        return;
    if ((change->action & kActionBits) != TVE_EXPAND) {
        m_listings.TakeOpenLater(item);
        m_listings.SetWantOpen(item, false);
        return;
    }
    PopulateChildren(item);
    if (!IsListing(item))
        return;
    m_listings.SetWantOpen(item, true);
    if (Items().Children(item).empty())
        *result = TRUE;
}

// A row whose first probe could not tell is asked of as it is drawn: it
// shows no button until its whole probe says it has a subfolder, and its
// probe is asked once. The button may come later; it never lies.
void CFolderTreeCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto& info = *reinterpret_cast<NMTVDISPINFOW*>(header);
    if (!(info.item.mask & TVIF_CHILDREN))
        return;
    info.item.cChildren = 0;
    const HTREEITEM item = info.item.hItem;
    PathBuffer path;
    if (Items().Contains(item) && !m_listings.IsProbing(item) && GetItemPath(item, path))
        m_listings.RequestProbe(item, path);
}

LRESULT CFolderTreeCtrl::OnListingReady(WPARAM, LPARAM)
{
    for (const FolderListing& listing : m_listings.TakeReady())
        ApplyListing(listing);
    CarryOut(m_startFolders.Advance(Items(), m_listings));
    ShowCursorChange(m_hWnd);
    return 0;
}

LRESULT CFolderTreeCtrl::OnSizesChanged(WPARAM, LPARAM)
{
    if (m_sortBySize)
        PutOpenFoldersInOrder();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

void CFolderTreeCtrl::OnTimer(UINT_PTR id)
{
    if (id == kDriveSpaceTimerId) {
        AskDueDriveSpaces();
        return;
    }
    Default();
}
