/*
 * Ties the selection status to the window's frame and tree, then passes it the frame's timer and
 * run-finished messages.
 */
#include "tests/status/MeasuredTreeWindow.h"

MeasuredTreeWindow::MeasuredTreeWindow(const SizeEngineOptions& options) : m_status(options)
{
    // No line yet; ShowStatusIn attaches again with one.
    m_status.Attach(Frame(), nullptr);
    m_status.Follow(Tree());
    KeepSelections();
}

MeasuredTreeWindow::~MeasuredTreeWindow()
{
    m_status.CancelWalks();
    Tree().CancelListings();
}

bool MeasuredTreeWindow::OnFrameMessage(UINT message, WPARAM wParam)
{
    // Every timer counts as handled, whatever its id.
    if (message == WM_TIMER) {
        m_status.OnTimer(wParam);
        return true;
    }
    if (message == WM_APP_RUN_FINISHED) {
        m_status.Update();
        return true;
    }
    return false;
}
