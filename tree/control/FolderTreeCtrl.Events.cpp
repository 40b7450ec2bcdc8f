#include "tree/control/FolderTreeCtrl.h"

// The events go out here, each only when its owner set it; nothing here
// calls the rest of the control, so a handler may call it freely.

void CFolderTreeCtrl::RaiseSelectionChanging() const
{
    if (onSelectionChanging)
        onSelectionChanging();
}

void CFolderTreeCtrl::RaiseSelectionChanged(SelectionCause cause) const
{
    if (onSelectionChanged)
        onSelectionChanged(m_selection.TopmostChecked(), cause);
}

void CFolderTreeCtrl::RaiseRefresh() const
{
    if (onRefresh)
        onRefresh();
}

void CFolderTreeCtrl::RaiseItemPressed() const
{
    if (onItemPressed)
        onItemPressed();
}
