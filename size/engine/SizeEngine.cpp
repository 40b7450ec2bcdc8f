#include "size/engine/SizeEngine.h"

#include "framework/CancellableThreads.h"
#include "size/engine/FolderChain.h"
#include "size/engine/TableRace.h"
#include "size/walk/SaturatingSum.h"
#include "size/walk/WalkStep.h"

#include <algorithm>
#include <mutex>

// What one run shares between the UI thread and its threads. The entries
// are the worker's: it alone writes them, and it writes a finished size
// under results, where the UI thread reads it.
struct CSizeEngine::Run {
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> finished{false};
    int walkThreads = kWalkThreads;
    WalkHook hook;
    FinishedNotice notice = nullptr;
    void* noticeContext = nullptr;
    CancellableThreads threads;
    std::mutex results;
    std::vector<SizeEntry> entries;
    // Workers of dropped runs that this run lets end before it walks.
    std::vector<UniqueKernelHandle> waitFor;
    // Set on the UI thread once its sizes went into the cache.
    bool handedBack = false;
    bool useTables = true;
    RunTables tables;
    std::atomic<size_t> tableAnswers{0};
    // Shared by every run; null when the run keeps none.
    std::shared_ptr<KeptSubtotals> kept;
};

CSizeEngine::CSizeEngine(const SizeEngineOptions& options) : m_run(std::make_shared<Run>()), m_options(options)
{
    m_run->finished = true;
}

CSizeEngine::~CSizeEngine()
{
    CancelAll();
    std::vector<HANDLE> workers;
    for (const DroppedRun& dropped : m_dropped)
        workers.push_back(dropped.worker.get());
    // WaitForMultipleObjects takes at most 64 handles; the stuck runs are
    // kept far fewer.
    const DWORD spent = GetTickCount() - m_cancelledAt;
    if (!workers.empty() && spent < kWalkShutdownWaitMs)
        WaitForMultipleObjects(static_cast<DWORD>(std::min<size_t>(workers.size(), MAXIMUM_WAIT_OBJECTS)),
                               workers.data(), TRUE, kWalkShutdownWaitMs - spent);
}

void CSizeEngine::CancelAll()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancelledAt = GetTickCount();
    DropRun();
    for (const DroppedRun& dropped : m_dropped)
        dropped.run->threads.CancelBlockedCalls();
}

void CSizeEngine::CancelRun()
{
    m_run->cancel = true;
    m_run->threads.CancelBlockedCalls();
}

void CSizeEngine::DropRun()
{
    if (!m_run->handedBack) {
        m_run->handedBack = true;
        std::lock_guard<std::mutex> lock(m_run->results);
        // The run's entries are the cache's as the run started: same order.
        for (size_t index = 0; index < m_entries.size() && index < m_run->entries.size(); ++index) {
            if (m_run->entries[index].measured)
                m_entries[index] = m_run->entries[index];
        }
    }
    CancelRun();
    if (m_worker)
        m_dropped.push_back(DroppedRun{m_run, std::move(m_worker)});
    ForgetEndedRuns();
}

void CSizeEngine::ForgetEndedRuns()
{
    m_dropped.erase(std::remove_if(m_dropped.begin(), m_dropped.end(),
                                   [](const DroppedRun& dropped) {
                                       return WaitForSingleObject(dropped.worker.get(), 0) == WAIT_OBJECT_0;
                                   }),
                    m_dropped.end());
}

size_t CSizeEngine::StuckRuns() const
{
    size_t stuck = 0;
    for (const DroppedRun& dropped : m_dropped)
        stuck += WaitForSingleObject(dropped.worker.get(), 0) != WAIT_OBJECT_0;
    return stuck;
}

size_t CSizeEngine::FoldersFromTables() const
{
    return m_run->tableAnswers;
}

bool CSizeEngine::WaitForWorker(DWORD timeoutMs) const
{
    return !m_worker || WaitForSingleObject(m_worker.get(), timeoutMs) == WAIT_OBJECT_0;
}

uint64_t CSizeEngine::GetTotal() const
{
    return m_run->total.load(std::memory_order_relaxed);
}

bool CSizeEngine::IsFinished() const
{
    return m_run->finished.load();
}

std::vector<SizeEntry> CSizeEngine::GetEntries() const
{
    std::vector<SizeEntry> entries = m_entries;
    if (m_run->handedBack)
        return entries;
    std::lock_guard<std::mutex> lock(m_run->results);
    for (size_t index = 0; index < entries.size() && index < m_run->entries.size(); ++index) {
        if (m_run->entries[index].measured)
            entries[index] = m_run->entries[index];
    }
    return entries;
}

void CSizeEngine::SetFolders(const std::vector<CString>& paths)
{
    DropRun();
    // After the cancel: a dropped walk keeps nothing past this.
    std::vector<std::wstring> roots;
    for (const CString& path : paths)
        roots.emplace_back(path.GetString(), static_cast<size_t>(path.GetLength()));
    m_kept->KeepOnlyBelow(roots);
    std::vector<CString> unmatched = paths;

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
    auto run = std::make_shared<Run>();
    run->entries = m_entries;
    run->walkThreads = m_options.walkThreads;
    run->hook = m_options.walkHook;
    run->notice = m_finishedNotice;
    run->noticeContext = m_noticeContext;
    run->useTables = m_options.useTables;
    if (m_options.keepSubtotals)
        run->kept = m_kept;
    if (StuckRuns() >= kMaxStuckRuns) {
        for (const DroppedRun& dropped : m_dropped) {
            HANDLE copy = nullptr;
            if (DuplicateHandle(GetCurrentProcess(), dropped.worker.get(), GetCurrentProcess(), &copy, SYNCHRONIZE,
                                FALSE, 0))
                run->waitFor.emplace_back(copy);
        }
    }
    m_run = run;
    // The worker holds its run for as long as it runs.
    auto* held = new std::shared_ptr<Run>(run);
    m_worker.reset(CreateThread(nullptr, 0, &CSizeEngine::WorkerMain, held, 0, nullptr));
    if (!m_worker)
        delete held;
}

void CSizeEngine::ForgetSizes()
{
    DropRun();
    m_kept->Clear();
    for (SizeEntry& entry : m_entries) {
        entry.measured = false;
        entry.size = 0;
    }
}

void CSizeEngine::Walk(Run& run, const CString& path)
{
    if (IsLinkFolder(path.GetString()))
        return; // a ticked link counts nothing, as it does inside a ticked folder
    const std::wstring folder(path.GetString(), static_cast<size_t>(path.GetLength()));
    const wchar_t letter = run.useTables ? DriveLetterOf(folder) : 0;
    if (letter) {
        // A table this run has read answers at once for its other folders.
        if (const std::shared_ptr<const NtfsTable> table = run.tables.Ready(letter)) {
            if (const auto total = TotalFromTable(*table, folder)) {
                AddSaturating(run.total, *total);
                ++run.tableAnswers;
                ReportTableAnswer(folder);
                KeepTableAnswer(run, folder, *total);
                return;
            }
        }
    }
    FolderWalk walk(run.cancel, run.total, run.hook, &run.threads, run.kept.get());
    const uint64_t start = run.total;
    std::optional<TableRace> race;
    if (letter && !run.tables.Refused(letter))
        race.emplace(RaceContext{&run.cancel, &run.threads, &run.tables}, folder, letter, walk);
    walk.Run(folder, run.walkThreads);
    if (!race)
        return;
    // The walk was stopped when the table answered; only this walk adds to
    // the total, so the table's figure replaces what it had counted.
    if (const auto total = race->WalkEnded(); total && !run.cancel) {
        run.total = SaturatingAdd(start, *total);
        ++run.tableAnswers;
        ReportTableAnswer(folder);
        KeepTableAnswer(run, folder, *total);
    }
}

// A table's total has no counts of files and folders.
void CSizeEngine::KeepTableAnswer(Run& run, const std::wstring& folder, uint64_t total)
{
    if (run.kept)
        run.kept->Keep(folder, FolderFigures{total, 0, 0, false}, run.cancel);
}

DWORD WINAPI CSizeEngine::WorkerMain(LPVOID parameter)
{
    auto* held = static_cast<std::shared_ptr<Run>*>(parameter);
    std::shared_ptr<Run> run = std::move(*held);
    delete held;
    WaitForTurn(*run);
    MeasureEntries(*run);
    return 0;
}

// Past the bound of stuck runs, a run starts only once fewer are left; the
// wait is this thread's, never the window's.
void CSizeEngine::WaitForTurn(Run& run)
{
    constexpr DWORD kPollMs = 50;
    for (;;) {
        std::vector<HANDLE> alive;
        for (const UniqueKernelHandle& worker : run.waitFor) {
            if (WaitForSingleObject(worker.get(), 0) != WAIT_OBJECT_0)
                alive.push_back(worker.get());
        }
        if (alive.size() < kMaxStuckRuns || run.cancel)
            return;
        WaitForMultipleObjects(static_cast<DWORD>(alive.size()), alive.data(), FALSE, kPollMs);
    }
}

void CSizeEngine::MeasureEntries(Run& run)
{
    for (SizeEntry& entry : run.entries) {
        if (run.cancel)
            return;
        if (!entry.active)
            continue;
        FolderFigures kept;
        if (!entry.measured && run.kept && run.kept->Find(entry.path.GetString(), kept)) {
            // Finished below a folder selected before: a lookup, no walk.
            AddSaturating(run.total, kept.bytes);
            std::lock_guard<std::mutex> lock(run.results);
            entry.measured = true;
            entry.size = kept.bytes;
        } else if (!entry.measured) {
            uint64_t start = run.total;
            Walk(run, entry.path);
            if (run.cancel)
                return;
            std::lock_guard<std::mutex> lock(run.results);
            entry.measured = true;
            entry.size = run.total - start;
        } else {
            AddSaturating(run.total, entry.size);
        }
    }
    run.finished = true;
    if (run.notice)
        run.notice(run.noticeContext);
}
