#include "tree/control/FolderTreeCtrl.h"

#include "framework/Dpi.h"

#include <algorithm>
#include <utility>

void CFolderTreeCtrl::InitImageList()
{
    ApplyDpi(DpiOfWindow(m_hWnd));
}

// The control's own check boxes are made for the DPI it was created at; past
// a change of DPI they are drawn anew for it, as are the icons.
void CFolderTreeCtrl::ApplyDpi(UINT dpi)
{
    const bool redrawCheckBoxes = m_images.CheckBoxes() || (m_images.Dpi() != 0 && dpi != m_images.Dpi());
    TreeImages images;
    images.Build(dpi, redrawCheckBoxes);
    SetImageList(images.Icons(), TVSIL_NORMAL);
    if (images.CheckBoxes())
        SetImageList(images.CheckBoxes(), TVSIL_STATE);
    // The old lists go only once the control holds the new ones.
    m_images = std::move(images);
    SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(-1), 0); // back to the font's height
    const int fontRow = static_cast<int>(SendMessage(TVM_GETITEMHEIGHT, 0, 0));
    SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(std::max(fontRow, m_images.Metrics().minRowHeight)), 0);
    SendMessage(TVM_SETINDENT, static_cast<WPARAM>(m_images.Metrics().indent), 0);
}
