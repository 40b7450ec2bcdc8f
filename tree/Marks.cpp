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

// One write whose mask covers only the check bits (and the bold bit when
// asked): every other state bit keeps its value, as a read-modify-write of
// the whole word would leave it, for half the messages.
void CFolderTreeCtrl::SetCheck(HTREEITEM item, bool checked)
{
    m_writingCheck = true;
    SetItemState(item, checked ? kCheckedBit : kUncheckedBit, kCheckBits);
    m_writingCheck = false;
}

void CFolderTreeCtrl::SetBold(HTREEITEM item, bool bold)
{
    SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
}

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

bool CFolderTreeCtrl::AllChildrenChecked(HTREEITEM item) const
{
    for (HTREEITEM child : ChildrenOf(item)) {
        if (!IsChecked(child))
            return false;
    }
    return true;
}

bool CFolderTreeCtrl::AnyChildBold(HTREEITEM item) const
{
    for (HTREEITEM child : ChildrenOf(item)) {
        if (IsBold(child))
            return true;
    }
    return false;
}

// Bottom-up, so each ancestor is judged on the states just written below it.
void CFolderTreeCtrl::UpdateAncestorChecks(HTREEITEM item)
{
    for (HTREEITEM parent = ParentOf(item); parent; parent = ParentOf(parent)) {
        bool all = AllChildrenChecked(parent);
        SetMarks(parent, all, all);
    }
}

void CFolderTreeCtrl::UpdateAncestorBold(HTREEITEM item)
{
    for (HTREEITEM parent = ParentOf(item); parent; parent = ParentOf(parent))
        SetBold(parent, AnyChildBold(parent));
}

// UpdateAncestorChecks followed by UpdateAncestorBold, in one bottom-up pass
// that reads each child's marks once: each ancestor's check comes from its
// children's checks, and its bold from their bold flags, of which the one on
// the path was already written final one level down.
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
