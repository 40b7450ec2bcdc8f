#include "tree/FolderTreeCtrl.h"

void CFolderTreeCtrl::SetStatusControl(CStatic* status)
{
    m_statusLine.Attach(status);
    m_session.SetSink(status ? &m_statusLine : nullptr);
}

void CFolderTreeCtrl::UpdateStatusText()
{
    m_session.UpdateStatus();
}
