#include "framework/ImageList.h"

bool CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    DeleteImageList();
    m_list = ImageList_Create(cx, cy, flags, initial, grow);
    return m_list != nullptr;
}

void CImageList::DeleteImageList()
{
    if (m_list)
        ImageList_Destroy(m_list);
    m_list = nullptr;
}
