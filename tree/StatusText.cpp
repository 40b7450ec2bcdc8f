/*
 * Refreshes the status line through the session, and again by timer while the session reports
 * hold-back time left.
 */
#include "tree/FolderTreeCtrl.h"

void CFolderTreeCtrl::SetStatusControl(CStatic* status)
{
    m_statusLine.Attach(status);
    m_session.SetSink(status ? &m_statusLine : nullptr);
}

// A timer of the tree's own, beside those the control keeps for itself.
constexpr UINT_PTR kStatusHoldTimerId = 0x51C7;

void CFolderTreeCtrl::UpdateStatusText()
{
    m_session.UpdateStatus();
    FollowHeldStatus();
}

void CFolderTreeCtrl::FollowHeldStatus()
{
    // The same id replaces a pending timer, so holds never pile up.
    if (const DWORD left = m_session.HoldBackLeftMs(); left > 0 && m_hWnd)
        SetTimer(m_hWnd, kStatusHoldTimerId, left, nullptr);
}

void CFolderTreeCtrl::OnTimer(UINT_PTR id)
{
    if (id != kStatusHoldTimerId) {
        Default();
        return;
    }
    // Killed before the refresh, which may set it anew.
    KillTimer(m_hWnd, id);
    UpdateStatusText();
}
