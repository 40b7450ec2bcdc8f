#pragma once

#include "framework/CString.h"
#include "framework/ThreadGroup.h"
#include "framework/UniqueHandle.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// A subfolder that one listing found, in the listing's order: one that had
// an item already (not probed again), or a new one that can be entered,
// with what its probe found below it.
struct ListedFolder {
    CString name;
    bool known = false;
    bool hasSubfolders = false;
    // False when the probe could not tell in its first batch (a folder of
    // many files): its row asks again once it is in view.
    bool probed = true;
};

// What a drive's root tells of the drive: asked on a listing thread, since
// a drive that does not answer (a disconnected share, under Wine any drive
// whose root waits) holds each of these calls.
struct DriveFacts {
    UINT type = DRIVE_UNKNOWN;
    CString label; // empty when the drive has none or could not say
    bool hasSubfolders = false;
    // The space free to this user, and the drive's capacity, when it says.
    bool spaceKnown = false;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// One folder's listing, or one drive's facts, for the item it was asked for.
struct FolderListing {
    uint64_t ticket = 0;
    HTREEITEM item = nullptr;
    std::vector<ListedFolder> folders;
    // The folder was listed to its end: a child it lacks is gone. A failed
    // or partial listing says nothing of the children it did not reach.
    bool complete = false;
    // The folder itself is not there any more (its listing failed, and the
    // file system says no such folder).
    bool gone = false;
    // Set, and nothing else, for a request of a drive's facts.
    std::optional<DriveFacts> drive;
    // Set, and nothing else, for a request of a whole probe: whether the
    // folder holds a subfolder that can be entered.
    std::optional<bool> probe;
    // A drive root's listing also tells the drive's space as it is now; a
    // request of the space alone tells nothing else.
    bool spaceOnly = false;
    bool spaceKnown = false;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// Threads that list folders and probe their new subfolders away from the
// window's thread, so that a slow disk never holds the window: the
// window asks, goes on, and takes the finished listings when told. The
// probes of one big folder are shared with an idle thread. No window call
// is made here; the ready notice is the only call back.
class FolderLister {
public:
    // Called on a listing thread when a listing is ready; must not block.
    using ReadyNotice = void (*)(void* context);
    // Called on a listing thread before each folder is listed (tests hold
    // a listing back with it).
    using ListingHook = void (*)(const std::wstring& folder, void* context);

    FolderLister();
    // Cancels what is left and waits for the threads as a ThreadGroup does:
    // one stuck in a call that cannot be cancelled is left behind, with
    // what it uses, for the process's end to take.
    ~FolderLister();
    // What the destructor starts with, for an owner that lets several
    // workers go at once: the bound of the wait runs from the first call.
    void Cancel();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    void SetReadyNotice(ReadyNotice notice, void* context);
    void SetListingHook(ListingHook hook, void* context);

    // Queues a listing of folder (a full path) for item; known holds the
    // names of its subfolders that have items already. Returns its ticket,
    // or 0 when no listing thread could be started.
    uint64_t Request(HTREEITEM item, std::wstring folder, std::unordered_set<std::wstring> known);

    // Queues the facts of the drive whose root is given, for its item.
    uint64_t RequestDriveFacts(HTREEITEM item, std::wstring root);
    // Queues a question of the drive's space alone, for its item.
    uint64_t RequestDriveSpace(HTREEITEM item, std::wstring root);
    // Queues a whole probe of the folder, for its item's button.
    uint64_t RequestProbe(HTREEITEM item, std::wstring folder);

    // Waits up to ms (INFINITE: without a limit) for that listing; true once
    // it is ready to take.
    bool WaitFor(uint64_t ticket, DWORD ms) const;

    // The listings ready since the last call, in the order they finished.
    std::vector<FolderListing> TakeReady();
    // That one listing, if it is ready; the others stay for TakeReady.
    std::optional<FolderListing> TakeReady(uint64_t ticket);

private:
    struct Shared;
    enum class Kind { Listing, DriveFacts, DriveSpace, Probe };
    struct QueuedRequest;
    void StartThreads();
    uint64_t Queue(HTREEITEM item, std::wstring folder, std::unordered_set<std::wstring> known, Kind kind);

    std::shared_ptr<Shared> m_shared;
    ThreadGroup m_threads;
    bool m_cancelled = false;
};

// Two listing threads: under Wine two probe a big folder 1.5-1.7x faster
// than one and a third adds nothing (its directory queries take a lock
// across the process); on Windows a second keeps a press elsewhere from
// queuing behind a slow folder.
constexpr int kListingThreads = 2;

// How long a press waits for its folder's listing before it lets the
// window go on: a folder that answers in this time opens in one step.
constexpr DWORD kListingWaitMs = 100;

// How long the drives' first levels are waited for, together, as drives
// come in: at start, before the window shows.
constexpr DWORD kDriveListingsWaitMs = 1000;
