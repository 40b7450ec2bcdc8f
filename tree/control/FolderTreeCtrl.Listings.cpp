#include "tree/control/FolderTreeCtrl.h"

#include "framework/VisibleText.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// Listings run on the listing threads; the items they bring are inserted
// here, on the window's thread, in one step per listing. A folder is never
// listed twice at once: a press, a key or F5 on a folder whose listing is
// on its way joins that listing. A listing's children arrive whole, so the
// marks' rules never judge a half-listed folder.

namespace {

CString DriveText(wchar_t letter, const CString& label)
{
    wchar_t text[kShortTextCapacity];
    // A label too long for the item text falls back to the plain letter.
    if (label.IsEmpty() ||
        !FormatBounded(text, kShortTextCapacity, L"%lc: [%ls]", letter, VisibleText(label).GetString()))
        FormatBounded(text, kShortTextCapacity, L"%lc:", letter);
    return CString(text);
}

int DriveImage(UINT type, wchar_t letter)
{
    switch (type) {
    case DRIVE_CDROM:
        return kImageDriveCdrom;
    case DRIVE_REMOVABLE:
        return letter == L'A' ? kImageDriveFloppy : kImageDriveRemovable;
    default:
        return kImageDriveFixed;
    }
}

} // namespace

void CFolderTreeCtrl::PopulateChildren(HTREEITEM item)
{
    ListChildren(item, kListingWaitMs, false);
}

bool CFolderTreeCtrl::ListChildren(HTREEITEM item, DWORD waitMs, bool dropVanished)
{
    if (!item || !m_selection.Items().Contains(item))
        return true;
    PathBuffer path;
    if (!IsListing(item) && !GetItemPath(item, path))
        return true;
    const uint64_t ticket = m_listings.Request(item, m_selection.Items(), path, IsExpanded(*this, item), dropVanished);
    if (ticket == 0)
        return true;
    // Only the awaited listing goes in here: another one (an F5 relisting of
    // a parent, say) could delete items that the caller goes on to use. The
    // others arrive through their own message.
    if (std::optional<FolderListing> listing = m_listings.Await(ticket, waitMs))
        ApplyListing(*listing);
    ShowCursorChange(m_hWnd);
    return !IsListing(item);
}

void CFolderTreeCtrl::ApplyListing(const FolderListing& listing)
{
    // A listing whose item was deleted meanwhile (or listed anew) is dropped.
    if (listing.spaceOnly) {
        if (listing.spaceKnown && Items().Contains(listing.item) && Items().IsDrive(listing.item)) {
            m_selection.Items().SetDriveSpace(listing.item, DriveSpace{listing.freeBytes, listing.totalBytes});
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return;
    }
    if (listing.probe) {
        // A row's whole probe: its button as the folder holds it now.
        if (const std::optional<bool> holds = m_listings.AcceptProbe(listing); holds && Items().Contains(listing.item))
            SetItemChildren(listing.item, *holds ? 1 : 0);
        return;
    }
    const std::optional<PendingListing> pending = m_listings.Accept(listing);
    if (!pending)
        return;
    const HTREEITEM item = listing.item;
    if (listing.drive) {
        ApplyDriveFacts(item, *listing.drive, pending->wantOpen);
        return;
    }
    // A folder found gone while its vanished children were to go, goes
    // too: its parent is listed again, as for a folder the disk said went.
    if (listing.gone && pending->dropVanished) {
        FollowGoneItem(item);
        return;
    }
    if (listing.spaceKnown && Items().IsDrive(item)) {
        m_selection.Items().SetDriveSpace(item, DriveSpace{listing.freeBytes, listing.totalBytes});
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    const auto [fresh, vanished] = ListingTracker::Plan(m_selection.Items(), listing, pending->dropVanished);

    if (!fresh.empty() || !vanished.empty()) {
        // Under an open item every insert would be drawn on its own, and
        // items that come or go would move the view (above it, or near its
        // end, where the control scrolls back to stay full): the first
        // visible item stays where it was, unless it went, for a listing
        // that comes after F5 as for one within it.
        std::optional<RedrawPause> pause;
        HTREEITEM firstVisible = nullptr;
        if (IsExpanded(*this, item)) {
            pause.emplace(*this);
            firstVisible = GetFirstVisibleItem();
        }
        for (HTREEITEM child : vanished)
            DeleteChildItem(child);
        // The new children take the marks the item gives them now: ticked
        // and bold under a ticked item, as marking its subtree would leave
        // them, and plain under any other.
        const bool checked = IsChecked(item);
        for (const ListedFolder* folder : fresh) {
            HTREEITEM child = InsertChildItem(item, folder->name, kImageFolderClosed, kImageFolderOpen,
                                              folder->hasSubfolders, TVI_LAST, !folder->probed);
            if (child && checked)
                m_selection.MarkSubtree(child, true);
        }
        if (firstVisible && m_selection.Items().Contains(firstVisible))
            SelectSetFirstVisible(firstVisible);
    }
    if (!vanished.empty()) {
        // From a child the pass judges the item and everything above it. An
        // item left without children keeps its own tick, and with nothing
        // below it, it is bold exactly when it is ticked.
        const std::vector<HTREEITEM>& children = Items().Children(item);
        if (children.empty()) {
            m_selection.MarkSubtree(item, IsChecked(item));
            m_selection.UpdateAncestors(item);
        } else {
            m_selection.UpdateAncestors(children.front());
        }
        RaiseSelectionChanged(SelectionCause::Listing);
    }
    // A listing that F5 joined is followed by one of F5's own, which brings
    // the wish to open with it.
    if (pending->listAgain) {
        ListChildren(item, 0, true);
        m_listings.SetWantOpen(item, pending->wantOpen);
        return;
    }
    // Opening thousands of items costs Wine's control as long as inserting
    // them: the opening comes in a message of its own, so that the window
    // answers in between.
    if (pending->wantOpen && !IsExpanded(*this, item)) {
        m_listings.OpenLater(item);
        PostMessageW(m_hWnd, WM_APP_OPEN_LISTED, 0, reinterpret_cast<LPARAM>(item));
    }
}

LRESULT CFolderTreeCtrl::OnOpenListed(WPARAM, LPARAM lParam)
{
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    if (m_listings.TakeOpenLater(item) && !IsListing(item) && !IsExpanded(*this, item))
        ExpandWithoutRelisting(item, TVE_EXPAND);
    return 0;
}

void CFolderTreeCtrl::ChangeExpansion(HTREEITEM item, UINT code)
{
    if (std::optional<UINT> now = m_listings.Wish(item, code, IsExpanded(*this, item), !Items().Children(item).empty()))
        ExpandWithoutRelisting(item, *now);
}

// Over the tree the pointer shows that folders are still being listed.
LRESULT CFolderTreeCtrl::OnSetCursor(WPARAM, LPARAM lParam)
{
    if (!m_listings.HasPending() || LOWORD(lParam) != HTCLIENT)
        return Default();
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    return TRUE;
}

void ShowCursorChange(HWND window)
{
    POINT point;
    if (GetCursorPos(&point) && WindowFromPoint(point) == window)
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void CFolderTreeCtrl::ApplyDriveFacts(HTREEITEM drive, const DriveFacts& facts, bool wantOpen)
{
    const wchar_t letter = Items().DriveLetter(drive);
    const CString text = DriveText(letter, facts.label);
    const int image = DriveImage(facts.type, letter);
    SetItem(drive, text, image, image, facts.hasSubfolders ? 1 : 0);
    if (facts.spaceKnown)
        m_selection.Items().SetDriveSpace(drive, DriveSpace{facts.freeBytes, facts.totalBytes});
    m_selection.Items().Rename(drive, text);
    // The drive answers: its first level is listed now, and a press made
    // while its facts were on their way still opens it.
    ListChildren(drive, 0, false);
    m_listings.SetWantOpen(drive, wantOpen);
}

void CFolderTreeCtrl::WaitForListings(const std::vector<HTREEITEM>& items, DWORD ms, bool dropVanished)
{
    const DWORD start = GetTickCount();
    for (HTREEITEM item : items) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= ms)
            break;
        if (IsListing(item))
            ListChildren(item, ms - spent, dropVanished);
    }
}

void CFolderTreeCtrl::FollowGoneItem(HTREEITEM item)
{
    if (!item || Items().IsDrive(item))
        return;
    const HTREEITEM parent = Items().Parent(item);
    if (!parent || parent == TVI_ROOT)
        return;
    m_listings.ListAgainOnArrival(parent);
    ListChildren(parent, 0, true);
}
