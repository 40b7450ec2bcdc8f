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

void CFolderTreeCtrl::RaiseCopy() const
{
    if (onCopy)
        onCopy();
}

// A folder the owner knows nothing of, or one without a path, has no note.
FolderNote CFolderTreeCtrl::NoteOf(HTREEITEM item) const
{
    PathBuffer path;
    if (!noteOfFolder || !m_selection.ItemPath(item, path))
        return {};
    return noteOfFolder(CString(path));
}
