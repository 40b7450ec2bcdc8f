#pragma once

#include "framework/CString.h"
#include "framework/ThreadGroup.h"
#include "framework/UniqueHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// At most this many folders are watched at once; past them, the others'
// changes wait for F5.
constexpr size_t kMaxWatchedFolders = 64;

// Why a folder's changes are not followed: its figures can go stale.
enum class NotFollowed {
    // Past the first kMaxWatchedFolders topmost folders.
    kPastLimit,
    // Its following would take more of the system's watches than it may
    // (under Wine, one inotify watch a folder below it).
    kPastBound,
    // Its watch could not start: gone, or a file system that tells nothing.
    kFailed,
    // Its watch ended by itself; it is started again while the folder is
    // there.
    kLost,
};

// How many folders following one topmost folder takes as far as is known,
// itself among them: a walk counts them as it goes.
using FollowCost = std::shared_ptr<std::atomic<uint64_t>>;

// Set (an event) once the watch thread has started the watches of one call
// of Watch, or given up on them.
using WatchesStarted = std::shared_ptr<const UniqueKernelHandle>;

// What the disk told since the last take.
struct DiskChanges {
    // An entry (a file or a folder, its full path) that came, changed or
    // went; gone when it was deleted or renamed away, and for a rename the
    // full path it has now (its new name comes as an entry too, where it
    // lies below a watched folder).
    struct Entry {
        std::wstring path;
        bool gone = false;
        std::wstring renamedTo;
    };
    std::vector<Entry> entries;
    // Watched folders whose notices were lost (too many at once): anything
    // below them may have changed.
    std::vector<std::wstring> lost;
    bool Empty() const { return entries.empty() && lost.empty(); }
};

// Watches of folders and everything below them (ReadDirectoryChangesW),
// all on one thread of their own, overlapped, with completion routines run
// while the thread waits alertably; the caller's thread never waits on a
// watch. A folder is watched from its parent's handle, so that it can
// still be deleted and renamed, and its own going is told. A watch ends with CancelIoEx when its folder is no longer asked
// for, and all of them at the end, within ThreadGroup's bound. A folder
// that can't be watched (gone, or on a file system that tells nothing) is
// left unwatched; a drive that stops answering holds the watch thread, never
// the caller.
class FolderWatches {
public:
    FolderWatches();
    ~FolderWatches();
    FolderWatches(const FolderWatches&) = delete;
    FolderWatches& operator=(const FolderWatches&) = delete;

    // Called on the watch thread when changes came in; it must not block.
    // The context must stay valid for as long as the thread may run (a
    // window handle, say, not an object).
    using ChangeNotice = void (*)(void* context);
    void SetNotice(ChangeNotice notice, void* context);
    // The folders (ending in a backslash) to watch from now on: the first
    // kMaxWatchedFolders of them. Never waits. A walk that waits for the
    // signal before it reads misses no change made after it read.
    // Costs, when given, go with the folders in their order: a folder whose
    // cost would take the sum of those followed before it past the bound is
    // not followed, for as long as it stays asked for.
    WatchesStarted Watch(const std::vector<CString>& folders, std::vector<FollowCost> costs = {});
    // The most folders all watches may follow together. Unless told, the
    // system's: under Wine a quarter of the user's inotify watches, one a
    // folder followed; none on Windows.
    void SetFollowBound(uint64_t folders);
    // The changes gathered since the last take.
    DiskChanges Take();
    // Whether the folder is watched now (asked for, among the first
    // kMaxWatchedFolders, and its watch could start).
    bool IsWatched(const std::wstring& folder) const;
    // Why a folder (at or below one asked for, ending in a backslash) is not
    // followed; none when it is, or while its watch is starting.
    std::optional<NotFollowed> WhyNotFollowed(std::wstring_view folder) const;

    // What the caller and the watch thread share.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    ThreadGroup m_thread;
};
