#include "tree/FolderTreeCtrl.h"

const MessageMap* CFolderTreeCtrl::GetMessageMap() const
{
    static const MessageMapEntry entries[] = {
        ON_WM_LBUTTONDOWN(CFolderTreeCtrl, OnLButtonDown),
        ON_WM_RBUTTONDOWN(CFolderTreeCtrl, OnRButtonDown),
        ON_COMMAND(ID_DISPLAY_FOLDER, CFolderTreeCtrl, OnDisplayFolder),
        ON_COMMAND(ID_SELECT_SUBTREE, CFolderTreeCtrl, OnSelectSubtree),
        ON_COMMAND(ID_DESELECT_SUBTREE, CFolderTreeCtrl, OnDeselectSubtree),
    };
    static const MessageMap map{CTreeCtrl::GetMessageMap(), entries};
    return &map;
}

// Shared by both buttons: the hit item becomes the caret, takes the focus,
// has its folder listed again, and the status line is refreshed. Null when
// no item was hit; then nothing at all has happened.
HTREEITEM CFolderTreeCtrl::PressPrefix(POINT point, UINT& hitFlags)
{
    hitFlags = 0;
    HTREEITEM item = HitTest(point, &hitFlags);
    if (!item)
        return nullptr;
    SelectItem(item);
    SetFocus();
    PopulateChildren(GetSelectedItem());
    UpdateStatusText();
    return item;
}

void CFolderTreeCtrl::ApplySelectionChange(HTREEITEM item, bool check)
{
    if (check)
        CheckSubtree(item);
    else
        UncheckSubtree(item);
    UpdateAncestorChecks(item);
    UpdateAncestorBold(item);
    CollectSelectedFolders();
    m_sizeEngine.SetFolders(m_selectedPaths);
    UpdateStatusText();
}

// The press never reaches the control's own handling, so the control never
// toggles a check box or expands an item by itself.
void CFolderTreeCtrl::OnLButtonDown(UINT, POINT point)
{
    UINT hitFlags = 0;
    HTREEITEM item = PressPrefix(point, hitFlags);
    if (!item)
        return;
    if (hitFlags & TVHT_ONITEMSTATEICON)
        ApplySelectionChange(item, !IsChecked(item));
    else
        Expand(item, TVE_TOGGLE);
}
