#include "tree/control/FolderTreeCtrl.h"
#include "framework/PathForms.h"

#include <vector>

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
        if (HTREEITEM existing = Items().DriveOfLetter(letter)) {
            after = existing;
            continue;
        }
        HTREEITEM drive = InsertDriveItem(letter, after);
        if (!drive)
            continue;
        after = drive;
        m_listings.RequestDriveFacts(drive, DriveRoot(letter).c_str());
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
