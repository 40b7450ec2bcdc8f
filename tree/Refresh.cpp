#include "tree/FolderTreeCtrl.h"

#include <algorithm>
#include <vector>

namespace {

// Every item whose children are shown, parents first.
std::vector<HTREEITEM> ExpandedItems(const CTreeCtrl& tree, const ItemIndex& items)
{
    std::vector<HTREEITEM> expanded;
    std::vector<HTREEITEM> pending(items.Children(TVI_ROOT).rbegin(), items.Children(TVI_ROOT).rend());
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        if (!IsExpanded(tree, item))
            continue;
        expanded.push_back(item);
        const std::vector<HTREEITEM>& children = items.Children(item);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return expanded;
}

HTREEITEM DriveItem(const ItemIndex& items, wchar_t letter)
{
    for (HTREEITEM drive : items.Children(TVI_ROOT)) {
        if (!items.Text(drive).IsEmpty() && items.Text(drive)[0] == letter)
            return drive;
    }
    return nullptr;
}

} // namespace

void CFolderTreeCtrl::Refresh()
{
    // The new run climbs from 0: no cached size survives.
    m_session.ForgetSizes();

    // Redrawing stays off while items come and go, and the view is put back
    // where it was: the first visible item, unless that one vanished.
    const HTREEITEM firstVisible = GetFirstVisibleItem();
    {
        const RedrawPause pause(*this);
        // Drives that appeared come in at their place in drive order; drives
        // that went lose their items. Drives have no parent whose marks could
        // change. The window is shown: a new drive's first level gets the one
        // wait that every listing of F5 gets.
        const DWORD drives = GetLogicalDrives();
        std::vector<HTREEITEM> gone;
        for (HTREEITEM drive : Items().Children(TVI_ROOT)) {
            const CString& text = Items().Text(drive);
            int bit = text.IsEmpty() ? -1 : text[0] - L'A';
            if (bit < 0 || bit >= 26 || !(drives & (1u << bit)))
                gone.push_back(drive);
        }
        for (HTREEITEM drive : gone)
            DeleteChildItem(drive);
        InsertDrives(drives, kListingWaitMs);

        // Every folder whose children are shown is listed again, all at once
        // on the listing threads: new subfolders come in with the marks their
        // parent gives them, vanished ones go with everything below them,
        // and the marks' rules judge each parent that lost some. Those that
        // answer within one wait are in before the view is drawn again; the
        // others follow as they come.
        // A listing already on its way may have read its folder before what
        // F5 is to show: it is joined, and followed by one that starts now.
        const std::vector<HTREEITEM> expanded = ExpandedItems(*this, Items());
        for (HTREEITEM item : expanded) {
            m_listings.ListAgainOnArrival(item);
            ListChildren(item, 0, true);
        }
        WaitForListings(expanded, kListingWaitMs, true);
        if (firstVisible && Items().Contains(firstVisible))
            SelectSetFirstVisible(firstVisible);
    }

    CollectSelectedFolders();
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

void CFolderTreeCtrl::InsertDrives()
{
    InsertDrives(GetLogicalDrives());
}

// Every new drive's item goes in at once, at its place in letter order, as
// its letter alone; its type, label and root probe are asked on the listing
// threads. Drives that answer within one wait, shared by all, get their
// text, image and button before the tree is drawn, and their first level
// in a second shared wait; a drive that answers later gets them when its
// answer arrives. The window never waits on a drive that does not answer.
void CFolderTreeCtrl::InsertDrives(DWORD letters, DWORD firstLevelWaitMs)
{
    std::vector<HTREEITEM> added;
    HTREEITEM after = TVI_FIRST;
    for (int bit = 0; bit < 26; ++bit) {
        if (!(letters & (1u << bit)))
            continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
        if (HTREEITEM existing = DriveItem(Items(), letter)) {
            after = existing;
            continue;
        }
        const wchar_t text[] = {letter, L':', L'\0'};
        HTREEITEM drive = InsertChildItem(TVI_ROOT, CString(text), kImageDriveFixed, kImageDriveFixed, false, after);
        if (!drive)
            continue;
        after = drive;
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        m_listings.RequestDriveFacts(drive, root);
        added.push_back(drive);
    }
    WaitForListings(added, kListingWaitMs, false);
    std::vector<HTREEITEM> answered;
    for (HTREEITEM drive : added) {
        if (!m_listings.AwaitsDriveFacts(drive))
            answered.push_back(drive);
    }
    WaitForListings(answered, firstLevelWaitMs, false);
    ShowCursorChange(m_hWnd);
}
