#include "tree/FolderTreeCtrl.h"
#include "tree/MarkBits.h"

#include <vector>

bool CFolderTreeCtrl::IsChecked(HTREEITEM item) const
{
    return CheckedIn(GetItemState(item, kCheckBits));
}

bool CFolderTreeCtrl::IsBold(HTREEITEM item) const
{
    return (GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
}

// One write whose mask covers only the check and bold bits: every other
// state bit keeps its value, as a read-modify-write of the whole word would
// leave it, for half the messages.
void CFolderTreeCtrl::SetMarks(HTREEITEM item, bool checked, bool bold)
{
    m_writingCheck = true;
    SetItemState(item, (checked ? kCheckedBit : kUncheckedBit) | (bold ? TVIS_BOLD : 0), kCheckBits | TVIS_BOLD);
    m_writingCheck = false;
}

// Depth first from the index, each item before its descendants: one message
// per item, none to find the next one.
void CFolderTreeCtrl::MarkSubtree(HTREEITEM item, bool checked)
{
    std::vector<HTREEITEM> pending{item};
    while (!pending.empty()) {
        HTREEITEM next = pending.back();
        pending.pop_back();
        SetMarks(next, checked, checked);
        const std::vector<HTREEITEM>& children = ChildrenOf(next);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void CFolderTreeCtrl::CheckSubtree(HTREEITEM item)
{
    MarkSubtree(item, true);
}

void CFolderTreeCtrl::UncheckSubtree(HTREEITEM item)
{
    MarkSubtree(item, false);
}

bool CFolderTreeCtrl::AnyChildBold(HTREEITEM item) const
{
    for (HTREEITEM child : ChildrenOf(item)) {
        if (IsBold(child))
            return true;
    }
    return false;
}

// Bottom-up, so each ancestor is judged on the marks just written below it,
// in one pass that reads each child's marks once: an ancestor is checked
// when all its children are, and bold when any of them is bold (the child on
// the path was written final one level down).
void CFolderTreeCtrl::UpdateAncestors(HTREEITEM item)
{
    for (HTREEITEM parent = ParentOf(item); parent; parent = ParentOf(parent)) {
        bool all = true;
        bool anyBold = false;
        for (HTREEITEM child : ChildrenOf(parent)) {
            UINT state = GetItemState(child, kMarkBits);
            all = all && CheckedIn(state);
            anyBold = anyBold || (state & TVIS_BOLD) != 0;
            if (!all && anyBold)
                break;
        }
        SetMarks(parent, all, anyBold);
    }
}
