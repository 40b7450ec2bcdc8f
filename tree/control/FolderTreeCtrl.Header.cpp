#include "tree/control/FolderTreeCtrl.h"

#include <algorithm>

// The header over the tree: it shows the columns as the paint lays them
// out, a click on "Size" is the menu's Sort by Size, and the user's drags
// of its dividers set the columns' widths.

void CFolderTreeCtrl::AttachHeader(HWND header)
{
    if (!header || !m_header.SubclassWindow(header))
        return;
    m_header.AddColumns();
    m_header.ShowSortBySize(m_sortBySize);
    m_header.onClick = [this](int column) { OnHeaderClick(column); };
    m_header.onDragged = [this](int column, int width) { OnHeaderDragged(column, width); };
    m_header.onAutoWidth = [this](int column) { OnHeaderAutoWidth(column); };
    Invalidate();
}

void CFolderTreeCtrl::OnHeaderClick(int column)
{
    if (column == FolderHeader::kSizeColumn)
        SetSortBySize(!m_sortBySize);
}

// A width in the header's pixels; the names' column starts where the
// tree's client area does, inside its border.
void CFolderTreeCtrl::OnHeaderDragged(int column, int width)
{
    if (column < 0 || column >= FolderHeader::kColumns)
        return;
    POINT origin{0, 0};
    MapWindowPoints(m_hWnd, m_header.GetSafeHwnd(), &origin, 1);
    m_draggedWidths[column] = std::max<LONG>(0, column == FolderHeader::kFolderColumn ? width - origin.x : width);
    Invalidate();
}

void CFolderTreeCtrl::OnHeaderAutoWidth(int column)
{
    if (column < 0 || column >= FolderHeader::kColumns)
        return;
    m_draggedWidths[column].reset();
    Invalidate();
}

void CFolderTreeCtrl::ShowColumnsInHeader(const NoteColumns& columns)
{
    if (!m_header.GetSafeHwnd())
        return;
    POINT origin{0, 0};
    MapWindowPoints(m_hWnd, m_header.GetSafeHwnd(), &origin, 1);
    const int widths[FolderHeader::kColumns] = {columns.folderRight + origin.x, columns.shareLeft - columns.folderRight,
                                                columns.shareRight - columns.shareLeft};
    m_header.ShowWidths(widths);
}
