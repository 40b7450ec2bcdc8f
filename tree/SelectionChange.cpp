#include "tree/FolderTreeCtrl.h"

// The selection change, one sequence for presses, keys, the menu and the
// command line: the item is made the caret and listed again, its subtree
// marked, its ancestors judged, the selection collected and handed to the
// size engine, and the status line refreshed.

void CFolderTreeCtrl::MakeCaretAndRelist(HTREEITEM item)
{
    SelectItem(item);
    SetFocus();
    PopulateChildren(GetSelectedItem());
    UpdateStatusText();
}

HTREEITEM CFolderTreeCtrl::MakeCaretAndRelistAt(POINT point, UINT& hitFlags)
{
    hitFlags = 0;
    HTREEITEM item = HitTest(point, &hitFlags);
    if (!item)
        return nullptr;
    MakeCaretAndRelist(item);
    return item;
}

void CFolderTreeCtrl::ApplySelectionChange(HTREEITEM item, bool check)
{
    // The walk that runs is about to be replaced; stopped first, its threads
    // no longer compete with the marking for the processor.
    m_sizeEngine.StopWorker();
    m_selection.MarkSubtree(item, check);
    m_selection.UpdateAncestors(item);
    CollectSelectedFolders();
    m_sizeEngine.SetFolders(m_selectedPaths);
    UpdateStatusText();
}

void CFolderTreeCtrl::CollectSelectedFolders()
{
    m_selectedPaths = m_selection.TopmostChecked();
}
