#include "size/SizeEngine.h"

#include <algorithm>

CSizeEngine::~CSizeEngine()
{
    StopWorker();
}

void CSizeEngine::StopWorker()
{
    m_cancel = true;
    if (!m_thread)
        return;
    // A worker that has ended needs no wait. The wait alone would return at
    // once for it too; asking first keeps a finished run's stop free of a
    // blocking call on the UI thread.
    DWORD exitCode = 0;
    if (GetExitCodeThread(m_thread.get(), &exitCode) && exitCode == STILL_ACTIVE)
        WaitForSingleObject(m_thread.get(), INFINITE);
    m_thread.reset();
}

bool CSizeEngine::WaitForWorker(DWORD timeoutMs) const
{
    return !m_thread || WaitForSingleObject(m_thread.get(), timeoutMs) == WAIT_OBJECT_0;
}

void CSizeEngine::SetFolders(const std::vector<CString>& paths)
{
    std::vector<CString> unmatched = paths;
    StopWorker();

    // Keep the entries still listed, in their order, each with its size; each
    // match uses up one listed path.
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        auto match = std::find(unmatched.begin(), unmatched.end(), entry->path);
        if (match == unmatched.end()) {
            entry = m_entries.erase(entry);
            continue;
        }
        unmatched.erase(match);
        ++entry;
    }

    for (const CString& path : unmatched)
        m_entries.push_back(SizeEntry{path});

    // From here until the new worker adds to it, the total is that of no
    // folder: the last run's figure belongs to another selection.
    m_total = 0;
    m_finished = false;
    m_cancel = false;
    m_runStartedAt = GetTickCount();
    m_thread.reset(CreateThread(nullptr, 0, &CSizeEngine::WorkerMain, this, 0, nullptr));
}

bool CSizeEngine::IsStillRunningAfter(DWORD ms) const
{
    return m_thread && !m_cancel && !m_finished && GetTickCount() - m_runStartedAt > ms;
}

void CSizeEngine::ForgetSizes()
{
    StopWorker();
    for (SizeEntry& entry : m_entries) {
        entry.measured = false;
        entry.size = 0;
    }
}

DWORD WINAPI CSizeEngine::WorkerMain(LPVOID engine)
{
    static_cast<CSizeEngine*>(engine)->RunEntries();
    return 0;
}

void CSizeEngine::RunEntries()
{
    m_total = 0;
    m_finished = false;
    for (SizeEntry& entry : m_entries) {
        if (m_cancel)
            return;
        if (!entry.active)
            continue;
        if (!entry.measured) {
            uint64_t start = m_total;
            ScanFolder(entry.path);
            if (m_cancel)
                return;
            entry.measured = true;
            entry.size = m_total - start;
        } else {
            m_total += entry.size;
        }
    }
    m_finished = true;
    if (m_finishedNotice)
        m_finishedNotice(m_noticeContext);
}
