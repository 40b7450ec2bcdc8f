#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>

#include <commctrl.h>

// Owns one image list; destroyed with the object, movable.
class CImageList {
public:

    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    // index -1 appends; returns the image's index, or -1.
    int ReplaceIcon(int index, HICON icon) const { return ImageList_ReplaceIcon(m_list.get(), index, icon); }
    // Appends the bitmap's images, color key standing for transparent.
    int AddMasked(HBITMAP bitmap, COLORREF key) const { return ImageList_AddMasked(m_list.get(), bitmap, key); }
    int GetImageCount() const { return m_list ? ImageList_GetImageCount(m_list.get()) : 0; }
    HIMAGELIST GetSafeHandle() const { return m_list.get(); }
    void DeleteImageList() { m_list.reset(); }

private:
    UniqueImageList m_list;
};
