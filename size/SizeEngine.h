#pragma once

#include "framework/CString.h"
#include "framework/UniqueHandle.h"
#include "size/SizeEntry.h"

#include <atomic>
#include <cstdint>
#include <vector>

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the running total must be one 64-bit unit");

// Threads that walk one selected folder together.
constexpr int kWalkThreads = 4;

// Measures the selected folders on one background worker, caching each
// folder's size for as long as it stays selected. No lock: the UI thread
// hands m_entries to a worker by starting it and takes them back by raising
// m_cancel and waiting for the worker's end.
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

    // Waits up to timeoutMs for the current worker to end; true when none runs.
    bool WaitForWorker(DWORD timeoutMs) const;

    // Read only while no worker runs.
    const std::vector<SizeEntry>& GetEntries() const { return m_entries; }

    // Adds the size of every file below path to the running total, on
    // GetWalkThreads() threads; never follows a link; stops as soon as
    // m_cancel is seen.
    void ScanFolder(CString path);

    // How many threads walk one folder; set only while no worker runs.
    int GetWalkThreads() const { return m_walkThreads; }
    void SetWalkThreads(int threads) { m_walkThreads = threads; }

    // Raises the cancel flag and waits, without a time limit, for the worker
    // to end. The flag stays raised until the next SetFolders.
    void StopWorker();

private:
    static DWORD WINAPI WorkerMain(LPVOID engine);
    void RunEntries();

    std::vector<SizeEntry> m_entries;
    std::atomic<uint64_t> m_total{0};
    UniqueThreadHandle m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    int m_walkThreads = kWalkThreads;
};
