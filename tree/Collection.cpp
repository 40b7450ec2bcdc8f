#include "tree/FolderTreeCtrl.h"
#include "tree/MarkBits.h"

// One read of each item's marks; the shape of the tree comes from the index.
void CFolderTreeCtrl::CollectSelectedFolders()
{
    m_selectedPaths.clear();
    for (HTREEITEM drive : ChildrenOf(TVI_ROOT))
        CollectBelow(drive, GetItemState(drive, kMarkBits));
}

// The topmost checked items: a checked item stands for its whole subtree, and
// a branch without a bold item holds nothing checked.
void CFolderTreeCtrl::CollectBelow(HTREEITEM item, UINT marks)
{
    if (CheckedIn(marks)) {
        PathBuffer path;
        if (GetItemPath(item, path))
            m_selectedPaths.emplace_back(path);
        return;
    }
    for (HTREEITEM child : ChildrenOf(item)) {
        UINT childMarks = GetItemState(child, kMarkBits);
        if (childMarks & TVIS_BOLD)
            CollectBelow(child, childMarks);
    }
}
