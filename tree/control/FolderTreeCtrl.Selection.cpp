#include "tree/control/FolderTreeCtrl.h"

// The selection change, one sequence for presses, keys, the menu and the
// command line: the item is made the caret and listed again, its subtree
// marked, its ancestors judged, and the selection told to the owner.

void CFolderTreeCtrl::MakeCaretAndRelist(HTREEITEM item, DWORD listingWaitMs)
{
    SelectItem(item);
    SetFocus();
    ListChildren(GetSelectedItem(), listingWaitMs, false);
    RaiseItemPressed();
}

void CFolderTreeCtrl::ApplySelectionChange(HTREEITEM item, bool check)
{
    // Told first, so that what the owner does with the old selection (a
    // walk of it) can stop before the marking starts.
    RaiseSelectionChanging();
    MarkSubtreeOutOfSight(item, check);
    m_selection.UpdateAncestors(item);
    RaiseSelectionChanged(SelectionCause::Input);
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
