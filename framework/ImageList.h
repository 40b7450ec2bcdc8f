#pragma once

#include <windows.h>

#include <commctrl.h>

// Owns one image list; destroyed with the object.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    // index -1 appends; returns the image's index, or -1.
    int ReplaceIcon(int index, HICON icon) const { return ImageList_ReplaceIcon(m_list, index, icon); }
    int GetImageCount() const { return m_list ? ImageList_GetImageCount(m_list) : 0; }
    HIMAGELIST GetSafeHandle() const { return m_list; }
    void DeleteImageList();

private:
    HIMAGELIST m_list = nullptr;
};
