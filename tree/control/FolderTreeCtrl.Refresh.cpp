#include "tree/control/FolderTreeCtrl.h"
#include "framework/PathForms.h"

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

namespace {

// The parent's path and the last name of a folder's path ending in a
// backslash: "C:\\a\\b\\" gives "C:\\a\\" and "b".
std::pair<std::wstring_view, std::wstring_view> SplitLast(std::wstring_view folder)
{
    if (folder.ends_with(L'\\'))
        folder.remove_suffix(1);
    const size_t cut = folder.rfind(L'\\');
    if (cut == std::wstring_view::npos)
        return {};
    return {folder.substr(0, cut + 1), folder.substr(cut + 1)};
}

} // namespace

void CFolderTreeCtrl::FollowRenamedFolder(std::wstring_view from, std::wstring_view to)
{
    const HTREEITEM item = ItemOfPath(from);
    const auto [fromParent, fromName] = SplitLast(from);
    const auto [toParent, toName] = SplitLast(to);
    if (!item || Items().IsDrive(item) || toName.empty() || fromParent != toParent || ItemOfPath(to))
        return;
    const CString name(toName.data(), static_cast<int>(toName.size()));
    TVITEMW text{};
    text.mask = TVIF_TEXT;
    text.hItem = item;
    text.pszText = const_cast<wchar_t*>(name.GetString());
    SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&text));
    m_selection.Items().Rename(item, name);
    if (IsChecked(item) || IsBold(item))
        RaiseSelectionChanged(SelectionCause::Listing);
}

void CFolderTreeCtrl::FollowGoneFolder(std::wstring_view folder)
{
    FollowGoneItem(ItemOfPath(folder));
}

void CFolderTreeCtrl::FollowDriveSpace(std::wstring_view folder)
{
    const wchar_t letter = DriveLetterOf(folder);
    if (!letter)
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
        m_listings.RequestDriveSpace(drive, DriveRoot(static_cast<wchar_t>(L'A' + at)).c_str());
        m_spaceDue[at] = false;
        m_spaceAsked[at] = true;
        m_spaceAskedAt[at] = now;
    }
    if (nextWait != 0)
        SetTimer(m_hWnd, kDriveSpaceTimerId, nextWait, nullptr);
}
