#include "tree/control/FolderTreeCtrl.h"

#include <utility>

void CFolderTreeCtrl::TickFolders(const std::vector<CString>& folders, MissingFoldersNotice notice)
{
    m_missingFoldersNotice = std::move(notice);
    CarryOut(m_startFolders.Start(folders, Items(), m_listings));
}

// Each level is listed as a press would list it, without waiting, and the
// resolver asked again, since a listing may have come at once; a folder
// found is ticked as a press on its box would tick it, its ancestors opened.
void CFolderTreeCtrl::CarryOut(StartFolderSteps steps)
{
    for (;;) {
        for (HTREEITEM folder : steps.foldersToTick) {
            if (!Items().Contains(folder))
                continue;
            for (HTREEITEM parent = Items().Parent(folder); parent; parent = Items().Parent(parent))
                ExpandWithoutRelisting(parent, TVE_EXPAND);
            ApplySelectionChange(folder, true);
        }
        if (steps.levelsToList.empty())
            break;
        for (HTREEITEM level : steps.levelsToList)
            ListChildren(level, 0, false);
        steps = m_startFolders.Advance(Items(), m_listings);
    }
    if (steps.firstToShow && Items().Contains(steps.firstToShow)) {
        SelectItem(steps.firstToShow);
        EnsureVisible(steps.firstToShow);
    }
    // Taken first: the notice may show a message box, whose loop handles
    // listings that arrive meanwhile.
    if (steps.missing) {
        MissingFoldersNotice notice = std::exchange(m_missingFoldersNotice, nullptr);
        if (notice)
            notice(*steps.missing);
    }
}
