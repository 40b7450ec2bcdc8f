#pragma once

#include "framework/CancellableThreads.h"
#include "framework/UniqueHandle.h"
#include "size/walk/FolderStore.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DirectoryListing;

// Called on a walking thread before each folder is listed; tests hold a
// walk back with it, as a share that stopped answering would.
struct WalkHook {
    void (*call)(const std::wstring& folder, void* context) = nullptr;
    void* context = nullptr;
};

// Threads that walk one selected folder together. Four: a warm tree of
// 200,000 entries under Wine walked 1.47x faster on two threads than one,
// 1.59x on four and 1.52x on eight (Wine reads one folder at a time in a
// process); on Windows, where folders are read in parallel, four keep a
// solid-state disk's queue busy and an idle machine's cores fed, while more
// would make a spinning disk seek between them and cost each thread's
// listing buffers for little gain.
constexpr int kWalkThreads = 4;

// One walk of a folder tree by a few threads, the calling one among them.
// Each walks depth first from a folder it took, with an explicit stack (no
// recursion that a deep tree could overflow) and its own running sum, added
// to the shared total after every folder. A thread that has nothing to walk
// is handed the next subfolder that a busy one meets, so the folders waiting
// are never more than the threads: a wide tree queues no more than a narrow
// one, and each thread holds open listings only for the depth it is at.
class FolderWalk {
public:
    // Every thread of the walk joins threads (when given) while it walks, so
    // that a cancel can ask its blocked calls to end.
    // With a store (when given), each folder the walk finishes is kept
    // there, and a folder kept before is taken from there, not walked.
    FolderWalk(const std::atomic<bool>& cancel, std::atomic<uint64_t>& total, WalkHook hook = {},
               CancellableThreads* threads = nullptr, FolderStore* store = nullptr)
        : m_cancel(cancel), m_total(total), m_hook(hook), m_threads(threads), m_store(store)
    {
    }
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Walks below root (with or without its final backslash), which is
    // listed whatever it is, on this thread and up to threads - 1 more.
    // Returns once every thread has stopped: at the end, or soon after the
    // cancel flag is raised.
    void Run(const std::wstring& root, int threads);

    // Opens each folder taken as it was kept (OpenKeptFolders).
    void OpenTakenFolders(bool open) { m_openTaken = open; }
    // Adds each folder counted to cost too, as it counts it.
    void CountFoldersInto(std::shared_ptr<std::atomic<uint64_t>> cost) { m_cost = std::move(cost); }

    // Files and folders counted so far, below the walked folder.
    uint64_t Files() const { return m_files.load(); }
    uint64_t Folders() const { return m_folders.load(); }

    // Walks as Run does, on threads of its own only: returns at once. The
    // threads hold the walk and keepAlive (what the walk's references
    // belong to) until they end; Done is signalled then.
    static void Start(std::shared_ptr<FolderWalk> walk, std::wstring root, int threads,
                      std::shared_ptr<const void> keepAlive);
    HANDLE Done() const { return m_done.get(); }

    // Stops the walk and adds nothing more of it to the total: returns once
    // no thread of it is adding, never waiting for a call.
    void Detach();

    // Ends this walk as its cancel flag would, from any thread, while Run
    // runs; what it has added stays in the total.
    void Stop() { m_stop = true; }

    // Whether the walk was cancelled or stopped.
    bool Stopped() const
    {
        return m_cancel.load(std::memory_order_relaxed) || m_stop.load(std::memory_order_relaxed);
    }

private:
    // A folder on its way through the walk, for its subtotal: what its
    // files and its finished subfolders hold, and how many of its parts (its
    // own listing, each subfolder) are still open. The last part to close,
    // on whichever thread, finishes it and adds it to its parent; a folder
    // with a listing that failed in it is added but not kept.
    struct Node {
        std::shared_ptr<Node> parent;
        std::wstring path;
        std::atomic<uint64_t> bytes{0};
        std::atomic<uint32_t> files{0};
        std::atomic<uint32_t> folders{0};
        std::atomic<int> open{1};
        // A listing below it failed or stopped short: its figure is what the
        // walk counted, but not one to keep.
        std::atomic<bool> torn{false};
    };
    struct Pending {
        std::wstring folder;
        std::shared_ptr<Node> node;
    };
    static DWORD WINAPI HelperMain(LPVOID walk);
    void Walker();
    bool Take(Pending& pending);
    bool Share(const std::wstring& folder, const std::shared_ptr<Node>& node);
    void Finish();
    void WalkFrom(std::wstring prefix, std::shared_ptr<Node> node);
    std::shared_ptr<Node> OpenNode(const std::shared_ptr<Node>& parent, const std::wstring& path) const;
    void CloseNode(std::shared_ptr<Node> node);
    void StartHelpers();
    bool OpenListing(DirectoryListing& listing, const std::wstring& folder);
    void CountFolders(uint64_t folders);
    void AddToTotal(uint64_t bytes);
    static DWORD WINAPI StartedMain(LPVOID started);

    const std::atomic<bool>& m_cancel;
    std::atomic<uint64_t>& m_total;
    const WalkHook m_hook;
    CancellableThreads* const m_threads;
    FolderStore* const m_store;
    bool m_openTaken = false;
    std::shared_ptr<std::atomic<uint64_t>> m_cost;
    std::atomic<uint64_t> m_files{0};
    std::atomic<uint64_t> m_folders{0};
    std::atomic<bool> m_stop{false};
    // Set by Detach; threads adding to the total count themselves in adding.
    std::atomic<bool> m_detached{false};
    std::atomic<int> m_adding{0};
    UniqueKernelHandle m_done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Pending> m_pending;
    int m_busy = 0;
    bool m_over = false;
    // Threads waiting for a folder; read without the lock, so that a busy
    // thread takes it only when someone may be waiting.
    std::atomic<int> m_waiting{0};
    // Helpers still to start, and those started (touched only by the thread
    // that called Run).
    std::atomic<int> m_helpersWanted{0};
    std::vector<UniqueKernelHandle> m_helpers;
};

// Opens the kept folder and the kept ones below it, and closes them again,
// as their listings would: Wine's watch of a subtree follows only folders
// opened after it began, and a folder taken as it was kept is not listed.
void OpenKeptFolders(const FolderStore& store, std::wstring_view folder);
