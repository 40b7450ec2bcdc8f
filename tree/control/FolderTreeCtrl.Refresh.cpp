#include "tree/control/FolderTreeCtrl.h"

#include <algorithm>
#include <cwctype>
#include <vector>

void CFolderTreeCtrl::Refresh()
{
    // The owner's sizes are old: the new selection is counted from 0.
    RaiseRefresh();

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
            const int bit = Items().DriveLetter(drive) - L'A';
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
        // Every drive that answered is listed again too, open or not: its
        // root's listing brings its free space as it is now.
        std::vector<HTREEITEM> expanded = ExpandedItems();
        for (HTREEITEM drive : Items().Children(TVI_ROOT)) {
            if (!IsExpanded(*this, drive) && !m_listings.AwaitsDriveFacts(drive))
                expanded.push_back(drive);
        }
        for (HTREEITEM item : expanded) {
            m_listings.ListAgainOnArrival(item);
            ListChildren(item, 0, true);
        }
        WaitForListings(expanded, kListingWaitMs, true);
        if (firstVisible && Items().Contains(firstVisible))
            SelectSetFirstVisible(firstVisible);
    }

    RaiseSelectionChanged(SelectionCause::Input);
}

void CFolderTreeCtrl::ListChangedFolder(std::wstring_view folder)
{
    const HTREEITEM item = ItemOfPath(folder);
    if (!item || !IsExpanded(*this, item))
        return;
    m_listings.ListAgainOnArrival(item);
    ListChildren(item, 0, true);
}

void CFolderTreeCtrl::FollowDriveSpace(std::wstring_view folder)
{
    if (folder.size() < 2 || folder[1] != L':')
        return;
    const auto letter = static_cast<wchar_t>(std::towupper(folder[0]));
    if (letter < L'A' || letter > L'Z')
        return;
    m_spaceDue[letter - L'A'] = true;
    AskDueDriveSpaces();
}

void CFolderTreeCtrl::AskDueDriveSpaces()
{
    KillTimer(m_hWnd, kDriveSpaceTimerId);
    const DWORD now = GetTickCount();
    DWORD nextWait = 0;
    for (HTREEITEM drive : Items().Children(TVI_ROOT)) {
        const int at = Items().DriveLetter(drive) - L'A';
        if (at < 0 || at >= 26 || !m_spaceDue[at])
            continue;
        const DWORD since = now - m_spaceAskedAt[at];
        if (m_spaceAsked[at] && since < kDriveSpaceIntervalMs) {
            const DWORD wait = kDriveSpaceIntervalMs - since;
            nextWait = nextWait == 0 ? wait : std::min(nextWait, wait);
            continue;
        }
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + at), L':', L'\\', L'\0'};
        m_listings.RequestDriveSpace(drive, root);
        m_spaceDue[at] = false;
        m_spaceAsked[at] = true;
        m_spaceAskedAt[at] = now;
    }
    if (nextWait != 0)
        SetTimer(m_hWnd, kDriveSpaceTimerId, nextWait, nullptr);
}
