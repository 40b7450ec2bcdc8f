/*
 * Creates the list into its owner, replacing any earlier one.
 */
#include "framework/ImageList.h"

bool CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    m_list.reset(ImageList_Create(cx, cy, flags, initial, grow));
    return m_list.is_valid();
}
