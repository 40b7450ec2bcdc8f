#include "tree/FolderTreeCtrl.h"

// The selection change, one sequence for presses, keys, the menu and the
// command line: the item is made the caret and listed again, its subtree
// marked, its ancestors judged, the selection collected and handed to the
// size engine, and the status line refreshed.

void CFolderTreeCtrl::MakeCaretAndRelist(HTREEITEM item, DWORD listingWaitMs)
{
    SelectItem(item);
    SetFocus();
    ListChildren(GetSelectedItem(), listingWaitMs, false);
    UpdateStatusText();
}

void CFolderTreeCtrl::ApplySelectionChange(HTREEITEM item, bool check)
{
    // The walk that runs is about to be replaced; stopped first, its threads
    // no longer compete with the marking for the processor.
    m_session.Engine().CancelRun();
    MarkSubtreeOutOfSight(item, check);
    m_selection.UpdateAncestors(item);
    CollectSelectedFolders();
}

void CFolderTreeCtrl::CollectSelectedFolders()
{
    m_session.HandOff(m_selection.TopmostChecked());
    FollowHeldStatus();
}

// Wine's control redoes its scroll range for every bold change of an item
// in sight, which makes marking an open folder of thousands cost minutes;
// out of sight each change costs what it costs on Windows. So an open item
// is closed while its subtree is marked, with redrawing off, and opened
// again where the view was, unless the caret lies below it (closing would
// move the caret).
void CFolderTreeCtrl::MarkSubtreeOutOfSight(HTREEITEM item, bool check)
{
    if (!IsExpanded(*this, item) || Items().Children(item).size() < kMarksInSightLimit) {
        m_selection.MarkSubtree(item, check);
        return;
    }
    HTREEITEM caret = GetSelectedItem();
    for (HTREEITEM above = caret; above; above = Items().Parent(above)) {
        if (above == item && caret != item) {
            m_selection.MarkSubtree(item, check);
            return;
        }
    }
    const HTREEITEM firstVisible = GetFirstVisibleItem();
    const RedrawPause pause(*this);
    ExpandWithoutRelisting(item, TVE_COLLAPSE);
    m_selection.MarkSubtree(item, check);
    ExpandWithoutRelisting(item, TVE_EXPAND);
    if (firstVisible)
        SelectSetFirstVisible(firstVisible);
}
