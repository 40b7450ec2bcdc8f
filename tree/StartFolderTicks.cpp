/*
 * Starts resolving the given folders; the host lives only for this call.
 */
#include "tree/StartFolderHost.h"

void CFolderTreeCtrl::TickFolders(const std::vector<CString>& folders, MissingFoldersNotice notice)
{
    StartFolderHost host(*this);
    m_startFolders.Start(folders, std::move(notice), host);
}
