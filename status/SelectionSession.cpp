#include "status/SelectionSession.h"

#include "res/resource.h"
#include "status/FormatSize.h"

#include <utility>

void SelectionSession::HandOff(std::vector<CString> paths, bool holdBack)
{
    m_engine.SetFolders(paths);
    m_handedOffAt = GetTickCount() - (holdBack ? 0 : kStatusHoldBackMs);
    UpdateStatus();
}

void SelectionSession::HandOffIfChanged(std::vector<CString> paths)
{
    if (paths != m_engine.Folders()) {
        HandOff(std::move(paths));
        return;
    }
    UpdateStatus();
}

DWORD SelectionSession::HoldBackLeftMs() const
{
    if (!m_engine.IsCounting())
        return 0;
    const DWORD spent = GetTickCount() - m_handedOffAt;
    return spent < kStatusHoldBackMs ? kStatusHoldBackMs - spent : 0;
}

CString SelectionSession::StatusText() const
{
    return StatusText(m_engine.IsCounting() || m_changesWaiting);
}

CString SelectionSession::StatusText(bool counting) const
{
    CString size = FormatSize(m_engine.GetTotal());
    CString format;
    format.LoadString(IDS_STATUS_FORMAT);
    CString text;
    if (!format.IsEmpty())
        text.Format(format, static_cast<int>(m_engine.Folders().size()), size.GetString());
    CString countingFormat;
    if (counting && countingFormat.LoadString(IDS_STATUS_COUNTING)) {
        CString line = text;
        text.Format(countingFormat, line.GetString());
    }
    return text;
}

void SelectionSession::UpdateStatus()
{
    // The run's state before its total: a run that ends between the two
    // reads then shows its final figure, still marked as counting until the
    // finished notice refreshes the line, never a partial one as final.
    const bool counting = m_engine.IsCounting();
    if (counting && HoldBackLeftMs() > 0)
        return;
    const CString text = StatusText(counting || m_changesWaiting);
    if (text == m_lastStatus || !m_sink)
        return;
    m_lastStatus = text;
    m_sink->ShowStatus(text);
}
