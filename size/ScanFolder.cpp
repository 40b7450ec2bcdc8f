#include "size/FolderWalk.h"
#include "size/SizeEngine.h"

#include <string>

void CSizeEngine::ScanFolder(CString path)
{
    FolderWalk walk(m_cancel, m_total);
    walk.Run(std::wstring(path.GetString(), static_cast<size_t>(path.GetLength())), m_walkThreads);
}
