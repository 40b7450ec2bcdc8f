#pragma once

#include "framework/Static.h"
#include "status/SelectionSession.h"

// The status line as the dialog shows it: the static control the selection
// session writes its text to. The control is the dialog's; this only
// points at it.
class StaticStatusLine : public StatusSink {
public:
    void Attach(CStatic* control) { m_control = control; }
    void ShowStatus(const CString& text) override
    {
        if (!m_control)
            return;
        m_control->SetWindowText(text);
        m_control->Invalidate(true);
    }

private:
    CStatic* m_control = nullptr;
};
