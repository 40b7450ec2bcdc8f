#include "tree/FolderTreeCtrl.h"

void CFolderTreeCtrl::CollectSelectedFolders()
{
    HTREEITEM first = GetChildItem(TVI_ROOT);
    m_selectedPaths.clear();
    for (HTREEITEM drive = first; drive; drive = GetNextSiblingItem(drive))
        CollectBelow(drive);
}

// The topmost checked items: a checked item stands for its whole subtree, and
// a branch without a bold item holds nothing checked.
void CFolderTreeCtrl::CollectBelow(HTREEITEM item)
{
    if (IsChecked(item)) {
        PathBuffer path;
        if (GetItemPath(item, path))
            m_selectedPaths.emplace_back(path);
        return;
    }
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        if (IsBold(child))
            CollectBelow(child);
    }
}
