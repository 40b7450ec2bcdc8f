#pragma once

#include "tree/FolderTreeCtrl.h"

// The tree as the start-folder resolver sees it: each level is listed as a
// press would list it (without waiting), and a folder found is ticked as a
// press on its box would tick it, its ancestors opened.
class CFolderTreeCtrl::StartFolderHost : public StartFolderTree {
public:
    explicit StartFolderHost(CFolderTreeCtrl& tree) : m_tree(tree) {}

    const ItemIndex& Items() const override { return m_tree.m_selection.Items(); }
    void ListLevel(HTREEITEM level) override { m_tree.ListChildren(level, 0, false); }
    bool IsListing(HTREEITEM level) const override { return m_tree.IsListing(level); }
    void TickFound(HTREEITEM folder) override
    {
        for (HTREEITEM parent = Items().Parent(folder); parent; parent = Items().Parent(parent))
            m_tree.ExpandWithoutRelisting(parent, TVE_EXPAND);
        m_tree.ApplySelectionChange(folder, true);
    }
    void ShowFirstFound(HTREEITEM folder) override
    {
        m_tree.SelectItem(folder);
        m_tree.EnsureVisible(folder);
    }

private:
    CFolderTreeCtrl& m_tree;
};
