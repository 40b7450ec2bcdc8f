#include "framework/TreeCtrl.h"

#include <vector>

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const wchar_t* text, int image, int selectedImage, int children,
                                HTREEITEM parent, HTREEITEM insertAfter, LPARAM param) const
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.cChildren = children;
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // The control copies at most the buffer's size: grow until the text
    // leaves room to spare, so it cannot have been cut.
    std::vector<wchar_t> buffer(260);
    for (;;) {
        TVITEMW query{};
        query.mask = TVIF_TEXT | TVIF_HANDLE;
        query.hItem = item;
        query.pszText = buffer.data();
        query.cchTextMax = static_cast<int>(buffer.size());
        buffer[0] = L'\0';
        if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)))
            return CString();
        size_t length = wcsnlen(query.pszText, buffer.size());
        if (length + 1 < buffer.size() || buffer.size() >= 65536)
            return CString(query.pszText, static_cast<int>(length));
        buffer.assign(buffer.size() * 4, L'\0');
    }
}

bool CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask) const
{
    TVITEMW change{};
    change.mask = TVIF_STATE | TVIF_HANDLE;
    change.hItem = item;
    change.state = state;
    change.stateMask = stateMask;
    return SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

bool CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEMW query{};
    query.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    query.hItem = item;
    if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)))
        return false;
    image = query.iImage;
    selectedImage = query.iSelectedImage;
    return true;
}

bool CTreeCtrl::SetItem(HTREEITEM item, const wchar_t* text, int image, int selectedImage, int children) const
{
    TVITEMW change{};
    change.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    change.hItem = item;
    change.pszText = const_cast<wchar_t*>(text);
    change.iImage = image;
    change.iSelectedImage = selectedImage;
    change.cChildren = children;
    return SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

bool CTreeCtrl::SetItemChildren(HTREEITEM item, int children) const
{
    TVITEMW change{};
    change.mask = TVIF_HANDLE | TVIF_CHILDREN;
    change.hItem = item;
    change.cChildren = children;
    return SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

int CTreeCtrl::GetItemChildrenFlag(HTREEITEM item) const
{
    TVITEMW query{};
    query.mask = TVIF_CHILDREN | TVIF_HANDLE;
    query.hItem = item;
    return SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) ? query.cChildren : 0;
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const
{
    TVHITTESTINFO hit{};
    hit.pt = point;
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (flags)
        *flags = hit.flags;
    return item;
}

bool CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const
{
    // TVM_GETITEMRECT takes the item in the rectangle it fills.
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)) != 0;
}
