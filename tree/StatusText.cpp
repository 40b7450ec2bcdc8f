#include "tree/FolderTreeCtrl.h"

#include "size/FormatSize.h"

void CFolderTreeCtrl::UpdateStatusText()
{
    CString size = FormatSize(m_sizeEngine.GetTotal());
    CString format;
    format.LoadString(IDS_STATUS_FORMAT);
    CString text;
    if (!format.IsEmpty())
        text.Format(format, static_cast<int>(m_selectedPaths.size()), size.GetString());
    if (text == m_lastStatus || !m_pStatus)
        return;
    m_lastStatus = text;
    m_pStatus->SetWindowText(text);
    m_pStatus->Invalidate(true);
}
