#include "tree/FolderTreeCtrl.h"

#include "size/FormatSize.h"

void CFolderTreeCtrl::SetStatusControl(CStatic* status)
{
    m_pStatus = status;
}

LRESULT CFolderTreeCtrl::OnRunFinished(WPARAM, LPARAM)
{
    UpdateStatusText();
    return 0;
}

void CFolderTreeCtrl::UpdateStatusText()
{
    // The run's state before its total: a run that ends between the two
    // reads then shows its final figure, still marked as counting until the
    // finished notice refreshes the line, never a partial one as final.
    const bool stillCounting = m_sizeEngine.IsStillRunningAfter(kStatusTimerPeriodMs);
    CString size = FormatSize(m_sizeEngine.GetTotal());
    CString format;
    format.LoadString(IDS_STATUS_FORMAT);
    CString text;
    if (!format.IsEmpty())
        text.Format(format, static_cast<int>(m_selectedPaths.size()), size.GetString());
    // A run that outlasts one refresh says that its figure is not final yet.
    CString counting;
    if (stillCounting && counting.LoadString(IDS_STATUS_COUNTING)) {
        CString line = text;
        text.Format(counting, line.GetString());
    }
    if (text == m_lastStatus || !m_pStatus)
        return;
    m_lastStatus = text;
    m_pStatus->SetWindowText(text);
    m_pStatus->Invalidate(true);
}
