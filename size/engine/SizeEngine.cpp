#include "size/engine/SizeEngine.h"
#include "framework/PathForms.h"

#include "framework/CancellableThreads.h"
#include "framework/Platform.h"
#include "size/engine/FolderChain.h"
#include "size/engine/TableRace.h"
#include "size/walk/SaturatingSum.h"
#include "size/walk/WalkStep.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

// What one run shares between the UI thread and its threads.
struct CSizeEngine::Run {
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> finished{false};
    int walkThreads = kWalkThreads;
    WalkHook hook;
    FinishedNotice notice = nullptr;
    void* noticeContext = nullptr;
    CancellableThreads threads;
    std::shared_ptr<const std::vector<CString>> folders;
    // The run itself, for the threads that must hold it.
    std::weak_ptr<Run> self;
    // Workers of dropped runs that this run lets end before it walks.
    std::vector<UniqueKernelHandle> waitFor;
    bool useTables = true;
    RunTables tables;
    std::atomic<size_t> tableAnswers{0};
    // Shared by every run.
    std::shared_ptr<FolderStore> store;
    // Whether the walks keep what they finish below the selected folders.
    bool keepBelow = true;
    // Set once the selection's watches are on: the first walk waits for it
    // (within kWatchStartWaitMs), so that a change made after a folder is
    // read is told.
    WatchesStarted watchesStarted;
    // Under Wine, the selected folders newly watched: what is taken as it
    // was kept below them is opened, so that their watches follow it.
    std::set<std::wstring> openTaken;
    // What following each selected folder costs, counted by its walk.
    std::map<std::wstring, FollowCost> costs;
};

CSizeEngine::CSizeEngine(const SizeEngineOptions& options) : m_run(std::make_shared<Run>()), m_options(options)
{
    m_run->finished = true;
}

// The workers are waited for as their group is destroyed.
CSizeEngine::~CSizeEngine()
{
    CancelAll();
}

void CSizeEngine::CancelAll()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    DropRun();
    for (const std::weak_ptr<Run>& dropped : m_dropped) {
        if (const std::shared_ptr<Run> run = dropped.lock())
            run->threads.CancelBlockedCalls();
    }
    m_workers.LetGo();
}

void CSizeEngine::CancelRun()
{
    m_run->cancel = true;
    m_run->threads.CancelBlockedCalls();
}

void CSizeEngine::DropRun()
{
    CancelRun();
    m_dropped.erase(std::remove_if(m_dropped.begin(), m_dropped.end(),
                                   [](const std::weak_ptr<Run>& run) { return run.expired(); }),
                    m_dropped.end());
    if (m_worker)
        m_dropped.push_back(m_run);
    m_worker = nullptr;
}

size_t CSizeEngine::StuckRuns() const
{
    size_t stuck = 0;
    for (HANDLE worker : m_workers.Running())
        stuck += worker != m_worker;
    return stuck;
}

size_t CSizeEngine::FoldersFromTables() const
{
    return m_run->tableAnswers;
}

bool CSizeEngine::WaitForWorker(DWORD timeoutMs) const
{
    return !m_worker || m_workers.WaitFor(m_worker, timeoutMs);
}

uint64_t CSizeEngine::GetTotal() const
{
    return m_run->total.load(std::memory_order_relaxed);
}

bool CSizeEngine::IsFinished() const
{
    return m_run->finished.load();
}

void CSizeEngine::SetFolders(const std::vector<CString>& paths)
{
    DropRun();
    // After the cancel: a dropped walk keeps nothing past this.
    std::vector<std::wstring> roots;
    for (const CString& path : paths)
        roots.emplace_back(path.GetString(), static_cast<size_t>(path.GetLength()));
    m_store->KeepOnlyBelow(roots);
    std::set<std::wstring> newlyWatched;
    if (RunsUnderWine()) {
        std::set<std::wstring> before;
        for (const CString& path : *m_folders)
            before.emplace(path.GetString(), static_cast<size_t>(path.GetLength()));
        for (const std::wstring& root : roots) {
            if (!before.count(root))
                newlyWatched.insert(root);
        }
    }
    m_folders = std::make_shared<const std::vector<CString>>(paths);
    // A folder kept costs what it holds; one to walk, what its walk counts.
    std::vector<FollowCost> costs;
    std::map<std::wstring, FollowCost> costOf;
    for (const std::wstring& root : roots) {
        FolderFigures kept;
        const uint64_t known = m_store->Find(root, kept) ? uint64_t{kept.folders} + 1 : 1;
        costs.push_back(std::make_shared<std::atomic<uint64_t>>(known));
        costOf.emplace(root, costs.back());
    }
    WatchesStarted watchesStarted = m_watches.Watch(paths, std::move(costs));

    // From here until the new worker adds to it, the total is that of no
    // folder: the last run's figure belongs to another selection.
    auto run = std::make_shared<Run>();
    run->folders = m_folders;
    run->self = run;
    run->walkThreads = m_options.walkThreads;
    run->hook = m_options.walkHook;
    run->notice = m_finishedNotice;
    run->noticeContext = m_noticeContext;
    run->useTables = m_options.useTables;
    run->store = m_store;
    run->keepBelow = m_options.keepSubtotals;
    run->watchesStarted = std::move(watchesStarted);
    run->openTaken = std::move(newlyWatched);
    run->costs = std::move(costOf);
    // Every worker still running was let go of by now.
    const std::vector<HANDLE> running = m_workers.Running();
    if (running.size() >= kMaxStuckRuns) {
        for (HANDLE worker : running) {
            HANDLE copy = nullptr;
            if (DuplicateHandle(GetCurrentProcess(), worker, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
                run->waitFor.emplace_back(copy);
        }
    }
    m_run = run;
    // The worker holds its run for as long as it runs.
    m_worker = m_workers.Start([run] { WorkerMain(run); });
}

FollowedChanges CSizeEngine::ForgetDiskChanges()
{
    return ForgetChanges(m_watches.Take());
}

FollowedChanges CSizeEngine::ForgetChanges(const DiskChanges& changes)
{
    if (changes.Empty())
        return {};
    // After the cancel: nothing the dropped run finishes is kept any more.
    CancelRun();
    FollowedChanges followed;
    std::vector<std::wstring>& changed = followed.changed;
    std::vector<std::wstring> gone;
    for (const DiskChanges::Entry& entry : changes.entries) {
        const size_t cut = entry.path.find_last_of(L'\\');
        if (cut == std::wstring::npos)
            continue;
        changed.push_back(entry.path.substr(0, cut + 1));
        if (entry.gone) {
            gone.push_back(entry.path + L'\\');
            followed.gone.push_back(entry.path + L'\\');
        }
        if (!entry.renamedTo.empty())
            followed.renamed.push_back(FollowedChanges::Rename{entry.path + L'\\', entry.renamedTo + L'\\'});
    }
    for (const std::wstring& root : changes.lost) {
        gone.push_back(root);
        changed.push_back(root);
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // A delete of thousands of folders comes as thousands of entries: the
    // store forgets them all in one pass, not one pass each.
    m_store->Forget(changed, gone);
    return followed;
}

void CSizeEngine::ForgetSizes()
{
    DropRun();
    m_store->Clear();
}

void CSizeEngine::WaitForWatches(Run& run)
{
    if (run.watchesStarted) {
        if (*run.watchesStarted)
            WaitForSingleObject(run.watchesStarted->get(), kWatchStartWaitMs);
        run.watchesStarted.reset();
    }
}

void CSizeEngine::Walk(Run& run, const std::wstring& folder)
{
    WaitForWatches(run);
    const wchar_t letter = run.useTables ? DriveLetterOf(folder) : 0;
    if (letter) {
        // A table this run has read answers at once for its other folders.
        if (const std::shared_ptr<const NtfsTable> table = run.tables.Ready(letter)) {
            if (const auto chain = FolderChainOf(folder)) {
                if (const auto total = TotalFromTable(*table, *chain)) {
                    AddSaturating(run.total, *total);
                    ++run.tableAnswers;
                    ReportTableAnswer(folder);
                    KeepTableAnswer(run, *table, *chain, folder, *total);
                    return;
                }
            }
        }
    }
    auto walk = std::make_shared<FolderWalk>(run.cancel, run.total, run.hook, &run.threads,
                                             run.keepBelow ? run.store.get() : nullptr);
    walk->OpenTakenFolders(run.openTaken.count(folder) != 0);
    if (const auto cost = run.costs.find(folder); cost != run.costs.end())
        walk->CountFoldersInto(cost->second);
    const uint64_t start = run.total;
    if (letter && !run.tables.Refused(letter)) {
        if (RaceTable(run, walk, folder, letter, start))
            return;
    } else {
        walk->Run(folder, run.walkThreads);
    }
    // A walk whose figure is not whole (a listing failed below) keeps
    // nothing of its own folder: the selected folder is kept all the same,
    // with what the run counted.
    FolderFigures kept;
    if (!run.cancel && !run.store->Find(folder, kept))
        run.store->Keep(folder,
                        FolderFigures{run.total - start, static_cast<uint32_t>(std::min<uint64_t>(walk->Files(), UINT32_MAX)),
                                      static_cast<uint32_t>(std::min<uint64_t>(walk->Folders(), UINT32_MAX))},
                        run.cancel);
}

// The walk on threads of its own, raced by the volume's table: whichever
// ends first. A table's answer is the run's at once, and the stopped walk's
// threads end in the background, holding the run as a dropped run's do.
// True when the table answered.
bool CSizeEngine::RaceTable(Run& run, const std::shared_ptr<FolderWalk>& walk, const std::wstring& folder,
                            wchar_t letter, uint64_t start)
{
    TableRace race(RaceContext{&run.cancel, &run.threads, &run.tables}, folder, letter, *walk);
    FolderWalk::Start(walk, folder, run.walkThreads, run.self.lock());
    // This thread is the race's clock: a walk that ends sooner costs no
    // read of the table.
    if (WaitForSingleObject(walk->Done(), kTableDelayMs) == WAIT_TIMEOUT) {
        race.BeginTable();
        const HANDLE ends[] = {walk->Done(), race.Answered()};
        WaitForMultipleObjects(2, ends, FALSE, INFINITE);
    }
    const std::optional<uint64_t> table = race.WalkEnded();
    if (!table || run.cancel) {
        WaitForSingleObject(walk->Done(), INFINITE);
        return false;
    }
    walk->Detach();
    // Only this walk added to the total, so the table's figure replaces
    // what it had counted.
    run.total = SaturatingAdd(start, *table);
    ++run.tableAnswers;
    ReportTableAnswer(folder);
    const std::shared_ptr<const NtfsTable> read = run.tables.Ready(letter);
    const auto chain = FolderChainOf(folder);
    if (read && chain)
        KeepTableAnswer(run, *read, *chain, folder, *table);
    else
        run.store->Keep(folder, FolderFigures{*table, 0, 0, false}, run.cancel);
    return true;
}

// The table fills the store in the same pass: the answered folder and,
// when the run keeps what lies below, every folder below it, each with
// what the walk would count.
void CSizeEngine::KeepTableAnswer(Run& run, const NtfsTable& table, const FolderChain& chain,
                                  const std::wstring& folder, uint64_t total)
{
    struct Fill {
        Run* run;
        bool below;
        bool first = true;
    } fill{&run, run.keepBelow};
    const auto keep = [](std::wstring_view path, const FolderFigures& figures, void* context) {
        auto& filling = *static_cast<Fill*>(context);
        if (filling.first || filling.below)
            filling.run->store->Keep(path, figures, filling.run->cancel);
        filling.first = false;
    };
    if (!table.VisitFolders(chain.references, folder, keep, &fill))
        run.store->Keep(folder, FolderFigures{total, 0, 0, false}, run.cancel);
}

void CSizeEngine::WorkerMain(const std::shared_ptr<Run>& run)
{
    WaitForTurn(*run);
    MeasureFolders(*run);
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

// A selected folder the store holds is a lookup: measured by an earlier
// run, or finished below a folder selected before.
void CSizeEngine::MeasureFolders(Run& run)
{
    for (const CString& path : *run.folders) {
        if (run.cancel)
            return;
        const std::wstring folder(path.GetString(), static_cast<size_t>(path.GetLength()));
        FolderFigures figures;
        if (run.store->Find(folder, figures)) {
            AddSaturating(run.total, figures.bytes);
            if (run.openTaken.count(folder)) {
                WaitForWatches(run);
                OpenKeptFolders(*run.store, folder);
            }
            continue;
        }
        // A ticked link counts nothing, as it does inside a ticked folder.
        if (IsLinkFolder(folder.c_str()))
            run.store->Keep(folder, FolderFigures{}, run.cancel);
        else
            Walk(run, folder);
    }
    if (run.cancel)
        return;
    run.finished = true;
    if (run.notice)
        run.notice(run.noticeContext);
}
