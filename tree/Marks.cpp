#include "tree/FolderTreeCtrl.h"

namespace {

constexpr UINT kAllStateBits = 0xFFFFFFFF;
constexpr UINT kUncheckedBit = 0x1000; // state image 1
constexpr UINT kCheckedBit = 0x2000;   // state image 2

} // namespace

// Only bits 12 and 13 are read: image 1 is unchecked, anything else checked.
bool CFolderTreeCtrl::IsChecked(HTREEITEM item) const
{
    return ((GetItemState(item, kAllStateBits) >> 12) & 3) != 1;
}

bool CFolderTreeCtrl::IsBold(HTREEITEM item) const
{
    return (GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
}

// The whole state word is written back, so every other bit keeps the value read.
void CFolderTreeCtrl::SetCheck(HTREEITEM item, bool checked)
{
    UINT state = GetItemState(item, kAllStateBits);
    state = checked ? (state & ~kUncheckedBit) | kCheckedBit : (state & ~kCheckedBit) | kUncheckedBit;
    m_writingCheck = true;
    SetItemState(item, state, kAllStateBits);
    m_writingCheck = false;
}

void CFolderTreeCtrl::SetBold(HTREEITEM item, bool bold)
{
    SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
}

void CFolderTreeCtrl::CheckSubtree(HTREEITEM item)
{
    SetCheck(item, true);
    SetBold(item, true);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        CheckSubtree(child);
}

void CFolderTreeCtrl::UncheckSubtree(HTREEITEM item)
{
    SetCheck(item, false);
    SetBold(item, false);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        UncheckSubtree(child);
}

bool CFolderTreeCtrl::AllChildrenChecked(HTREEITEM item) const
{
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        if (!IsChecked(child))
            return false;
    }
    return true;
}

bool CFolderTreeCtrl::AnyChildBold(HTREEITEM item) const
{
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        if (IsBold(child))
            return true;
    }
    return false;
}

// Bottom-up, so each ancestor is judged on the states just written below it.
void CFolderTreeCtrl::UpdateAncestorChecks(HTREEITEM item)
{
    for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent)) {
        bool all = AllChildrenChecked(parent);
        SetCheck(parent, all);
        SetBold(parent, all);
    }
}

void CFolderTreeCtrl::UpdateAncestorBold(HTREEITEM item)
{
    for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent))
        SetBold(parent, AnyChildBold(parent));
}
