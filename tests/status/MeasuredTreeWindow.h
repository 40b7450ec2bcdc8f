#pragma once

#include "app/SelectionStatus.h"
#include "tests/tree/control/TreeWindow.h"

// The test window's tree with the selection measured as the main dialog
// measures it: the session, the engine, and a status line once a test gives
// it one.
class MeasuredTreeWindow : public TreeWindow {
public:
    explicit MeasuredTreeWindow(const SizeEngineOptions& options = {});
    // The walks and the listings are let go together, as the dialog does.
    ~MeasuredTreeWindow() override;

    void ShowStatusIn(CStatic* line) { m_status.Attach(Frame(), line); }
    SelectionStatus& Status() { return m_status; }
    CSizeEngine& SizeEngine() { return m_status.Session().Engine(); }

    // The status line's timers and the engine's notice.
    bool OnFrameMessage(UINT message, WPARAM wParam) override;

private:
    SelectionStatus m_status;
};
