#pragma once

#include "framework/Window.h"

#include <commctrl.h>

// The tree-view control ("SysTreeView32") of a dialog, not owned.
class CTreeCtrl : public CWnd {
public:
    // With TVIF_PARAM in the mask, the item carries param.
    HTREEITEM InsertItem(UINT mask, const wchar_t* text, int image, int selectedImage, int children, HTREEITEM parent,
                         HTREEITEM insertAfter, LPARAM param = 0) const;
    // The parent's children put in the order compare gives their params.
    bool SortChildrenCB(HTREEITEM parent, PFNTVCOMPARE compare, LPARAM data) const
    {
        TVSORTCB sort{parent, compare, data};
        return SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)) != 0;
    }

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }

    // The whole text, however long.
    CString GetItemText(HTREEITEM item) const;
    UINT GetItemState(HTREEITEM item, UINT mask) const
    {
        return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    }
    // Only the bits under stateMask change.
    bool SetItemState(HTREEITEM item, UINT state, UINT stateMask) const;
    bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    // Text, images and children flag at once.
    bool SetItem(HTREEITEM item, const wchar_t* text, int image, int selectedImage, int children) const;
    // The children flag alone.
    bool SetItemChildren(HTREEITEM item, int children) const;
    // cChildren as the control holds it.
    int GetItemChildrenFlag(HTREEITEM item) const;

    HTREEITEM HitTest(POINT point, UINT* flags) const;
    bool SelectItem(HTREEITEM item) const
    {
        return SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool Expand(HTREEITEM item, UINT code) const
    {
        return SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool DeleteItem(HTREEITEM item) const
    {
        return SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
    }
    HTREEITEM GetFirstVisibleItem() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
    }
    // Rows that fit in the window whole.
    UINT GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT, 0, 0)); }
    bool SelectSetFirstVisible(HTREEITEM item) const
    {
        return SendMessage(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool EnsureVisible(HTREEITEM item) const
    {
        return SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const;
    HIMAGELIST SetImageList(HIMAGELIST list, int kind) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(list)));
    }
};
