#pragma once

#include "framework/CString.h"
#include "framework/ThreadGroup.h"
#include "framework/UniqueHandle.h"
#include "size/walk/FolderWalk.h"
#include "size/engine/FolderChain.h"
#include "size/ntfs/NtfsTable.h"
#include "size/walk/FolderStore.h"
#include "size/watch/FolderWatches.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the running total must be one 64-bit unit");

// Runs let go of whose threads are still in a call (a share that stopped
// answering) before a new run waits for one of them to end: the stuck
// threads stay few however often the selection changes.
constexpr size_t kMaxStuckRuns = 2;
// How long a walk waits for the selection's watches to start; a drive that
// holds their thread holds no walk for longer.
constexpr DWORD kWatchStartWaitMs = 250;

// How an engine walks, fixed when it is made: the program takes the
// defaults; tests and benchmarks choose the pool, hold walks back, or leave
// the file tables or the subtotals out.
struct SizeEngineOptions {
    // How many threads walk one folder.
    int walkThreads = kWalkThreads;
    // Called on the walking threads before each folder is listed.
    WalkHook walkHook{};
    // Whether a folder whose walk goes on past kTableDelayMs also has its
    // NTFS volume's file table read.
    bool useTables = true;
    // Whether every folder a walk finishes below a selected folder is kept
    // too, so that a later run takes it as it is and the rows show it; the
    // selected folders themselves are kept either way.
    bool keepSubtotals = true;
};

// What a batch of changes on the disk did, each path ending in a backslash:
// the folders whose entries changed, parents first; the entries that went
// (deleted, or renamed or moved away); and the renames, each entry's path
// before and after.
struct FollowedChanges {
    struct Rename {
        std::wstring from;
        std::wstring to;
    };
    std::vector<std::wstring> changed;
    std::vector<std::wstring> gone;
    std::vector<Rename> renamed;
    bool Empty() const { return changed.empty() && gone.empty() && renamed.empty(); }
};

// Measures the selected folders in the background, keeping what it counts
// in one store for as long as its folders stay selected.
//
// Each selection gets a run of its own: the selected paths (shared, not
// copied), its own cancel flag and running total, and a worker thread that
// walks with a small pool (FolderWalk). The UI thread never waits for a
// run. It drops one by raising its cancel and asking its blocked calls to
// end, and goes on at once with the next; the dropped run's threads hold
// their run alive and end when their call returns, and what they add then
// goes nowhere. Every figure a run finishes goes into the store as it is
// finished, each topmost folder's among them, and the store refuses what a
// dropped run finishes after its cancel: it holds only figures finished
// while their folder was selected, and is pruned to each new selection.
class CSizeEngine {
public:
    explicit CSizeEngine(const SizeEngineOptions& options = {});
    // Cancels every run and waits for their workers as a ThreadGroup does;
    // a thread still stuck is left to the process's end.
    ~CSizeEngine();
    // What the destructor starts with, for an owner that lets several
    // workers go at once: the bound of the wait runs from the first call.
    void CancelAll();
    CSizeEngine(const CSizeEngine&) = delete;
    CSizeEngine& operator=(const CSizeEngine&) = delete;

    // Drops the running run, keeps what lies at or below the new paths,
    // and starts a new run of them. Never waits.
    void SetFolders(const std::vector<CString>& paths);
    // The paths of the last SetFolders, in their order.
    const std::vector<CString>& Folders() const { return *m_folders; }

    uint64_t GetTotal() const;
    bool IsFinished() const;

    // Whether the total is not final: the current run goes on, waits its
    // turn, or was stopped before its end. Before the first run the total
    // (0, of no folder) is final.
    bool IsCounting() const { return !IsFinished(); }

    // Called on a worker's thread when a run has gone through all its
    // folders, the total final; the caller must not block. A run keeps the
    // notice it started with, so the context must stay valid for as long as
    // a thread may (a window handle, say, not an object).
    using FinishedNotice = void (*)(void* context);
    void SetFinishedNotice(FinishedNotice notice, void* context)
    {
        m_finishedNotice = notice;
        m_noticeContext = context;
    }

    // Forgets every measured size, so the next run walks each folder again.
    void ForgetSizes();

    // Each selected folder is watched (the first kMaxWatchedFolders), and
    // the notice called on the watch thread when the disk changed below one
    // of them; the same rules as SetFinishedNotice's.
    void SetDiskChangeNotice(FolderWatches::ChangeNotice notice, void* context)
    {
        m_watches.SetNotice(notice, context);
    }
    // What the disk told since the last call is forgotten: the current run
    // is let go, and the figures of each folder whose entries changed go
    // with those of the folders above it (of a folder that went, those below
    // it too; of a watch whose notices were lost, all below it). The next
    // run walks only what was forgotten. Returns what the changes did:
    // nothing when nothing changed.
    FollowedChanges ForgetDiskChanges();
    // The same for changes told here (a benchmark's, made as a watch would
    // tell them).
    FollowedChanges ForgetChanges(const DiskChanges& changes);
    // Whether a selected folder's changes are followed.
    bool IsWatched(const CString& folder) const
    {
        return m_watches.IsWatched(std::wstring(folder.GetString(), static_cast<size_t>(folder.GetLength())));
    }
    // Why a folder at or below a selected one may show a stale figure.
    std::optional<NotFollowed> WhyNotFollowed(std::wstring_view folder) const
    {
        return m_watches.WhyNotFollowed(folder);
    }

    // Waits up to timeoutMs for the current run's worker to end; true when
    // none runs.
    bool WaitForWorker(DWORD timeoutMs) const;

    // Raises the current run's cancel and asks its blocked calls to end;
    // never waits. The run stays current, its total standing, until the
    // next SetFolders.
    void CancelRun();

    // Runs let go of whose worker has not ended yet.
    size_t StuckRuns() const;

    // Folders of the current run whose total came from a file table.
    size_t FoldersFromTables() const;

    // What was counted below a folder of the selection: a selected folder
    // once its run measured it, and every folder below that a walk
    // finished, while it stays at or below a selected folder, until
    // ForgetSizes; a later run takes it instead of walking it again.
    bool FiguresOf(const CString& folder, FolderFigures& figures) const
    {
        return m_store->Find(std::wstring_view(folder.GetString(), static_cast<size_t>(folder.GetLength())), figures);
    }
    const FolderStore& Store() const { return *m_store; }

private:
    struct Run;
    static void WorkerMain(const std::shared_ptr<Run>& run);
    static void WaitForTurn(Run& run);
    static void MeasureFolders(Run& run);
    static void WaitForWatches(Run& run);
    static void Walk(Run& run, const std::wstring& folder);
    static bool RaceTable(Run& run, const std::shared_ptr<FolderWalk>& walk, const std::wstring& folder, wchar_t letter,
                          uint64_t start);
    static void KeepTableAnswer(Run& run, const NtfsTable& table, const FolderChain& chain, const std::wstring& folder,
                                uint64_t total);
    // The current run's cancel, its worker among the dropped ones.
    void DropRun();

    std::shared_ptr<const std::vector<CString>> m_folders = std::make_shared<std::vector<CString>>();
    std::shared_ptr<FolderStore> m_store = std::make_shared<FolderStore>();
    std::shared_ptr<Run> m_run;
    // The current run's worker, as its group knows it; null before the first.
    HANDLE m_worker = nullptr;
    ThreadGroup m_workers;
    // Runs let go of, whose blocked calls closing asks to end once more.
    std::vector<std::weak_ptr<Run>> m_dropped;
    const SizeEngineOptions m_options;
    FolderWatches m_watches;
    FinishedNotice m_finishedNotice = nullptr;
    void* m_noticeContext = nullptr;
    bool m_cancelled = false;
};
