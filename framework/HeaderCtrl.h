#pragma once

#include "framework/Window.h"

#include <commctrl.h>

// The header control ("SysHeader32") of a dialog, not owned: the dialog
// that holds it destroys it.
class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    bool InsertItem(int at, const wchar_t* text, int width) const
    {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = const_cast<wchar_t*>(text);
        item.cxy = width;
        item.fmt = HDF_STRING | HDF_LEFT;
        return SendMessage(HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)) >= 0;
    }
    int GetItemWidth(int at) const
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        return SendMessage(HDM_GETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
    }
    bool SetItemWidth(int at, int width) const
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        return SendMessage(HDM_SETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)) != 0;
    }
    // The item's format bits under mask replaced by those of format (the
    // sort arrow: HDF_SORTUP, HDF_SORTDOWN).
    bool SetItemFormat(int at, int format, int mask) const
    {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!SendMessage(HDM_GETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)))
            return false;
        item.fmt = (item.fmt & ~mask) | (format & mask);
        return SendMessage(HDM_SETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)) != 0;
    }
};

// The height a header control takes at its font, for a width.
inline int HeaderLayoutHeight(HWND header, int width)
{
    RECT bounds{0, 0, width, 10000};
    WINDOWPOS position{};
    HDLAYOUT layout{&bounds, &position};
    return SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)) ? position.cy : 0;
}
