/*
 * Sets a header control's columns, widths and sort arrow, and passes the user's clicks, drags and
 * divider double-clicks on to callbacks. Its own changes are made with m_showing raised, which
 * OnItemChanged reads to tell them from a drag. An empty callback drops its notification.
 */
#include "tree/control/FolderHeader.h"

#include "tree/control/ScopedFlag.h"

void FolderHeader::AddColumns()
{
    const ScopedFlag showing(m_showing);
    InsertItem(kFolderColumn, L"Folder", 200);
    InsertItem(kSizeColumn, L"Size", 80);
    InsertItem(kShareColumn, L"Share", 60);
}

void FolderHeader::ShowWidths(const int (&widths)[kColumns])
{
    // The control sends its change notifications from inside the set call, so the flag must stay
    // up through the loop; otherwise each width set here would reach onDragged.
    const ScopedFlag showing(m_showing);
    for (int column = 0; column < kColumns; ++column) {
        if (GetItemWidth(column) != widths[column])
            SetItemWidth(column, widths[column]);
    }
}

void FolderHeader::ShowSortBySize(bool on)
{
    const ScopedFlag showing(m_showing);
    SetItemFormat(kSizeColumn, on ? HDF_SORTDOWN : 0, HDF_SORTUP | HDF_SORTDOWN);
}

// Each notification in both forms (see the tree's message map); the fields
// read sit where they sit in the wide form.
const MessageMap* FolderHeader::GetMessageMap() const
{
    static const MessageMapEntry entries[] = {
        ON_NOTIFY_REFLECT(HDN_ITEMCLICKW, FolderHeader, OnItemClick),
        ON_NOTIFY_REFLECT(HDN_ITEMCLICKA, FolderHeader, OnItemClick),
        ON_NOTIFY_REFLECT(HDN_ITEMCHANGEDW, FolderHeader, OnItemChanged),
        ON_NOTIFY_REFLECT(HDN_ITEMCHANGEDA, FolderHeader, OnItemChanged),
        ON_NOTIFY_REFLECT(HDN_DIVIDERDBLCLICKW, FolderHeader, OnDividerDoubleClick),
        ON_NOTIFY_REFLECT(HDN_DIVIDERDBLCLICKA, FolderHeader, OnDividerDoubleClick),
    };
    static const MessageMap map{CHeaderCtrl::GetMessageMap(), entries};
    return &map;
}

void FolderHeader::OnItemClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (onClick)
        onClick(reinterpret_cast<const NMHEADERW*>(header)->iItem);
}

// A width that changed while the layout was not setting it is the user's.
void FolderHeader::OnItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMHEADERW*>(header);
    // cxy holds a width only when the mask has HDI_WIDTH; a change of format alone, such as the
    // sort arrow's, stops here.
    if (m_showing || !change->pitem || !(change->pitem->mask & HDI_WIDTH) || !onDragged)
        return;
    onDragged(change->iItem, change->pitem->cxy);
}

void FolderHeader::OnDividerDoubleClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // No width is set here: the callback gets the column's index and decides.
    if (onAutoWidth)
        onAutoWidth(reinterpret_cast<const NMHEADERW*>(header)->iItem);
}
