#pragma once

#include "framework/CString.h"
#include "framework/UniqueHandle.h"
#include "size/SizeEntry.h"

#include <atomic>
#include <cstdint>
#include <vector>

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the running total must be one 64-bit unit");

// Threads that walk one selected folder together. Four: a warm tree of
// 200,000 entries under Wine walked 1.47x faster on two threads than one,
// 1.59x on four and 1.52x on eight (Wine reads one folder at a time in a
// process); on Windows, where folders are read in parallel, four keep a
// solid-state disk's queue busy and an idle machine's cores fed, while more
// would make a spinning disk seek between them and cost each thread's
// listing buffers for little gain.
constexpr int kWalkThreads = 4;

// Measures the selected folders on one background worker, caching each
// folder's size for as long as it stays selected. No lock: the UI thread
// hands m_entries to a worker by starting it and takes them back by raising
// m_cancel and waiting for the worker's end. The worker walks each folder
// with a small pool of threads of its own (FolderWalk).
class CSizeEngine {
public:
    CSizeEngine() = default;
    ~CSizeEngine();
    CSizeEngine(const CSizeEngine&) = delete;
    CSizeEngine& operator=(const CSizeEngine&) = delete;

    // Stops the running worker, keeps the entries still listed, drops the
    // others, appends the new paths and starts a new worker.
    void SetFolders(const std::vector<CString>& paths);

    uint64_t GetTotal() const { return m_total.load(std::memory_order_relaxed); }
    bool IsFinished() const { return m_finished.load(); }

    // Whether the current run still goes on after more than ms milliseconds.
    bool IsStillRunningAfter(DWORD ms) const;

    // Called on the worker's thread when a run has gone through all its
    // entries, the total final; the caller must not block.
    using FinishedNotice = void (*)(void* context);
    void SetFinishedNotice(FinishedNotice notice, void* context)
    {
        m_finishedNotice = notice;
        m_noticeContext = context;
    }

    // Forgets every measured size, so the next run walks each folder again.
    void ForgetSizes();

    // Waits up to timeoutMs for the current worker to end; true when none runs.
    bool WaitForWorker(DWORD timeoutMs) const;

    // Read only while no worker runs.
    const std::vector<SizeEntry>& GetEntries() const { return m_entries; }

    // Adds the size of every file below path to the running total, on
    // the walk's threads; never follows a link; stops as soon as
    // m_cancel is seen.
    void ScanFolder(CString path);

    // How many threads walk one folder; set only while no worker runs.
    void SetWalkThreads(int threads) { m_walkThreads = threads; }

    // Raises the cancel flag and waits, without a time limit, for the worker
    // to end. The flag stays raised until the next SetFolders.
    void StopWorker();

private:
    static DWORD WINAPI WorkerMain(LPVOID engine);
    void RunEntries();

    std::vector<SizeEntry> m_entries;
    std::atomic<uint64_t> m_total{0};
    UniqueKernelHandle m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    int m_walkThreads = kWalkThreads;
    DWORD m_runStartedAt = 0;
    FinishedNotice m_finishedNotice = nullptr;
    void* m_noticeContext = nullptr;
};
