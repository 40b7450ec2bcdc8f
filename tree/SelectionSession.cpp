#include "tree/SelectionSession.h"

#include "res/resource.h"
#include "size/FormatSize.h"

#include <utility>

void SelectionSession::HandOff(std::vector<CString> paths)
{
    m_selected = std::move(paths);
    m_engine.SetFolders(m_selected);
    UpdateStatus();
}

void SelectionSession::HandOffIfChanged(std::vector<CString> paths)
{
    if (paths != m_selected) {
        HandOff(std::move(paths));
        return;
    }
    UpdateStatus();
}

void SelectionSession::UpdateStatus()
{
    // The run's state before its total: a run that ends between the two
    // reads then shows its final figure, still marked as counting until the
    // finished notice refreshes the line, never a partial one as final.
    const bool stillCounting = m_engine.IsStillRunningAfter(kStatusTimerPeriodMs);
    CString size = FormatSize(m_engine.GetTotal());
    CString format;
    format.LoadString(IDS_STATUS_FORMAT);
    CString text;
    if (!format.IsEmpty())
        text.Format(format, static_cast<int>(m_selected.size()), size.GetString());
    // A run that outlasts one refresh says that its figure is not final yet.
    CString counting;
    if (stillCounting && counting.LoadString(IDS_STATUS_COUNTING)) {
        CString line = text;
        text.Format(counting, line.GetString());
    }
    if (text == m_lastStatus || !m_sink)
        return;
    m_lastStatus = text;
    m_sink->ShowStatus(text);
}
