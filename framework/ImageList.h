#pragma once

#include <windows.h>

#include <commctrl.h>

#include <utility>

// Owns one image list; destroyed with the object.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    CImageList(CImageList&& other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    CImageList& operator=(CImageList&& other) noexcept
    {
        if (this != &other) {
            DeleteImageList();
            m_list = std::exchange(other.m_list, nullptr);
        }
        return *this;
    }

    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    // index -1 appends; returns the image's index, or -1.
    int ReplaceIcon(int index, HICON icon) const { return ImageList_ReplaceIcon(m_list, index, icon); }
    // Appends the bitmap's images, color key standing for transparent.
    int AddMasked(HBITMAP bitmap, COLORREF key) const { return ImageList_AddMasked(m_list, bitmap, key); }
    int GetImageCount() const { return m_list ? ImageList_GetImageCount(m_list) : 0; }
    HIMAGELIST GetSafeHandle() const { return m_list; }
    void DeleteImageList();

private:
    HIMAGELIST m_list = nullptr;
};
