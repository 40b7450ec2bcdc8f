#include "tree/FolderTreeCtrl.h"

#include "size/FormatSize.h"

void CFolderTreeCtrl::SetStatusControl(CStatic* status)
{
    m_pStatus = status;
    m_sizeEngine.SetFinishedNotice(
        [](void* tree) { PostMessageW(static_cast<CFolderTreeCtrl*>(tree)->m_hWnd, WM_APP_RUN_FINISHED, 0, 0); },
        this);
}

LRESULT CFolderTreeCtrl::OnRunFinished(WPARAM, LPARAM)
{
    UpdateStatusText();
    return 0;
}

void CFolderTreeCtrl::UpdateStatusText()
{
    CString size = FormatSize(m_sizeEngine.GetTotal());
    CString format;
    format.LoadString(IDS_STATUS_FORMAT);
    CString text;
    if (!format.IsEmpty())
        text.Format(format, static_cast<int>(m_selectedPaths.size()), size.GetString());
    // A run that outlasts one refresh says that its figure is not final yet.
    CString counting;
    if (m_sizeEngine.IsStillRunningAfter(kStatusTimerPeriodMs) && counting.LoadString(IDS_STATUS_COUNTING)) {
        CString line = text;
        text.Format(counting, line.GetString());
    }
    if (text == m_lastStatus || !m_pStatus)
        return;
    m_lastStatus = text;
    m_pStatus->SetWindowText(text);
    m_pStatus->Invalidate(true);
}
