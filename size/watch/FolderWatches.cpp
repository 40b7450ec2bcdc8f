#include "size/watch/FolderWatches.h"

#include "framework/Platform.h"
#include "framework/UniqueHandle.h"
#include "size/watch/NoticeRecords.h"
#include "size/watch/RenameTrail.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

// What the caller and the watch thread share, under its lock; the thread
// holds it for as long as it runs.
struct FolderWatches::Shared {
    std::mutex mutex;
    std::vector<std::wstring> wanted;
    // Each wanted folder's cost, where told; and the bound of their sum.
    std::vector<FollowCost> costs;
    // Unless told, the system's bound, read on the watch thread.
    std::optional<uint64_t> bound;
    // Asked for past kMaxWatchedFolders.
    std::set<std::wstring> pastLimit;
    std::set<std::wstring> watched;
    // Why wanted folders are not followed, as the thread last saw it.
    std::map<std::wstring, NotFollowed> notFollowed;
    DiskChanges changes;
    ChangeNotice notice = nullptr;
    void* context = nullptr;
    bool stop = false;
    // Those who wait for the wanted folders' watches to start.
    std::vector<WatchesStarted> started;
    // Set whenever the wanted folders change or the watches are to end.
    UniqueKernelHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    // The watch thread's own, outside the lock: a watched folder renamed,
    // by its new path, with the paths it had before.
    std::map<std::wstring, std::vector<std::wstring>> renamedFrom;
    // And the folders renamed below the watched ones.
    RenameTrail trail;
};

namespace {

constexpr DWORD kNotifyFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
// A notice buffer; larger ones are refused for shares.
constexpr DWORD kNoticeBytes = 64 * 1024;
// How often the thread asks whether a watched folder is being deleted.
constexpr DWORD kDeletionCheckMs = 250;

// A folder's identity on its volume, which renames keep.
struct FolderId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> IdOf(HANDLE folder)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(folder, &information))
        return std::nullopt;
    return FolderId{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// One folder's watch, held on its parent where it has one: a handle held on
// the folder itself would keep it from going where deletes wait for the
// last handle (Wine; Windows before POSIX deletes), and would follow it
// through a rename without telling. The overlapped structure comes first:
// the completion routine is handed its address.
struct Watch {
    OVERLAPPED overlapped{};
    UniqueFileHandle folder;
    // The folder watched, and the one whose handle is held: its parent, or
    // itself (a drive's root, or a folder whose parent can't be opened).
    std::wstring root;
    std::wstring from;
    // The paths the folder had before it was renamed while watched: Wine
    // goes on telling of the changes in a renamed folder under its old
    // name, and Windows tells none there.
    std::vector<std::wstring> formerly;
    std::vector<DWORD> buffer = std::vector<DWORD>(kNoticeBytes / sizeof(DWORD));
    FolderWatches::Shared* shared = nullptr;
    // The held folder's identity, which a rename of a folder above it keeps;
    // and whether its going from its path was looked into already.
    std::optional<FolderId> heldId;
    bool heldSought = false;
    // Set when its read is not on its way any more (ended or cancelled).
    bool done = false;
    bool ending = false;
};

void Tell(FolderWatches::Shared& shared, const std::function<void(DiskChanges&)>& add)
{
    FolderWatches::ChangeNotice notice;
    void* context;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        add(shared.changes);
        notice = shared.notice;
        context = shared.context;
    }
    if (notice)
        notice(context);
}

void CALLBACK Arrived(DWORD error, DWORD bytes, OVERLAPPED* overlapped);

bool SameText(std::wstring_view one, std::wstring_view other)
{
    return one.size() == other.size() &&
           CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(), static_cast<int>(other.size()),
                                TRUE) == CSTR_EQUAL;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// A path told below one of the watched folder's former paths, by its name
// now.
std::wstring NamedNow(const Watch& watch, std::wstring path)
{
    for (const std::wstring& former : watch.formerly) {
        if (path.size() > former.size() && SameText(std::wstring_view(path).substr(0, former.size()), former))
            return watch.root + path.substr(former.size());
    }
    return path;
}

// The entry at path, of a notice on the watch's held folder, as a change of
// the watched folder: anything below it, and the folder itself coming or
// going (its own times change with every change in it, which come anyway).
std::optional<DiskChanges::Entry> ChangeOf(const Watch& watch, std::wstring path, DWORD action)
{
    const bool gone = action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME;
    path = NamedNow(watch, std::move(path));
    if (watch.from == watch.root ||
        (path.size() > watch.root.size() && SameText(std::wstring_view(path).substr(0, watch.root.size()), watch.root)))
        return DiskChanges::Entry{std::move(path), gone, {}};
    if (action != FILE_ACTION_MODIFIED && SameText(path, std::wstring_view(watch.root).substr(0, watch.root.size() - 1)))
        return DiskChanges::Entry{std::move(path), gone, {}};
    return std::nullopt;
}

// The watched folder itself renamed: the watch of its new path takes its
// old ones. A few hundred are kept at most.
void RememberRename(const Watch& watch, const std::wstring& to)
{
    constexpr size_t kRenamesKept = 256;
    auto& renamedFrom = watch.shared->renamedFrom;
    if (renamedFrom.size() >= kRenamesKept)
        renamedFrom.clear();
    std::vector<std::wstring> formerly = watch.formerly;
    formerly.push_back(watch.root);
    renamedFrom[to] = std::move(formerly);
}

// The entries of one notice's records. A rename comes as its old name, then
// its new one; a move from one watched folder into another as the one in
// one watch's notice and the other in another's. An entry that the trail
// of renames knows by another name now comes by both.
std::vector<DiskChanges::Entry> ChangesOf(const Watch& watch, const std::vector<NoticeRecord>& records)
{
    RenameTrail& trail = watch.shared->trail;
    const std::wstring_view root = std::wstring_view(watch.root).substr(0, watch.root.size() - 1);
    std::vector<DiskChanges::Entry> entries;
    for (size_t at = 0; at < records.size(); ++at) {
        const std::wstring told = watch.from + std::wstring(records[at].name);
        std::optional<DiskChanges::Entry> change = ChangeOf(watch, told, records[at].action);
        // Wine may tell of a folder renamed since by the name it was first
        // followed by, which may lie outside the watched folder.
        if (const std::optional<std::wstring> now = change ? std::nullopt : trail.NameNow(told))
            change = ChangeOf(watch, *now, records[at].action);
        if (!change)
            continue;
        const DWORD action = records[at].action;
        std::optional<std::wstring> now = trail.NameNow(change->path);
        const std::wstring& path = now ? *now : change->path;
        if (action == FILE_ACTION_RENAMED_OLD_NAME && at + 1 < records.size() &&
            records[at + 1].action == FILE_ACTION_RENAMED_NEW_NAME) {
            const std::wstring to = NamedNow(watch, watch.from + std::wstring(records[at + 1].name));
            change->renamedTo = trail.NameNow(to).value_or(to);
            if (SameText(change->path, root))
                RememberRename(watch, change->renamedTo + L'\\');
            else
                trail.Renamed(path, change->renamedTo);
        } else if (action == FILE_ACTION_RENAMED_OLD_NAME) {
            trail.MovedAway(path, GetTickCount64());
        } else if (action == FILE_ACTION_RENAMED_NEW_NAME &&
                   !(at > 0 && records[at - 1].action == FILE_ACTION_RENAMED_OLD_NAME)) {
            trail.MovedIn(path, GetTickCount64());
        }
        if (now)
            entries.push_back(DiskChanges::Entry{std::move(*now), change->gone, change->renamedTo});
        entries.push_back(std::move(*change));
    }
    return entries;
}

bool Issue(Watch& watch)
{
    watch.overlapped = OVERLAPPED{};
    const BOOL issued = ReadDirectoryChangesW(watch.folder.get(), watch.buffer.data(), kNoticeBytes, TRUE, kNotifyFilter,
                                              nullptr, &watch.overlapped, Arrived);
    watch.done = !issued;
    return issued != FALSE;
}

// "K:\a\b\" -> "K:\a\"; none for a drive's root.
std::optional<std::wstring> ParentOf(const std::wstring& root)
{
    if (root.size() < 2)
        return std::nullopt;
    const size_t cut = root.find_last_of(L'\\', root.size() - 2);
    if (cut == std::wstring::npos)
        return std::nullopt;
    return root.substr(0, cut + 1);
}

std::optional<FolderId> IdAt(const std::wstring& folder)
{
    const UniqueFileHandle opened(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return opened ? IdOf(opened.get()) : std::nullopt;
}

// Whether the folder a watch holds is no longer at its path, though it is
// not being deleted: a folder above it was renamed, or moved, and nothing
// the watch tells says so. A drive's root never goes.
bool HeldFolderLeftItsPath(const Watch& watch)
{
    if (!watch.heldId || watch.heldSought || !ParentOf(watch.from))
        return false;
    if (GetFileAttributesW(watch.from.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The rename above a held folder that left its path: the nearest folder
// above it that is still there holds a folder of another name that leads
// to the held one by the same names below. Its old full path and its new
// one, without their backslash; none when it was moved elsewhere or
// deleted.
std::optional<DiskChanges::Entry> RenameAbove(const Watch& watch)
{
    std::wstring renamed = watch.from;
    std::wstring below;
    std::optional<std::wstring> parent;
    for (;;) {
        parent = ParentOf(renamed);
        if (!parent)
            return std::nullopt;
        if (GetFileAttributesW(parent->c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        below = renamed.substr(parent->size()) + below;
        renamed = *parent;
    }
    WIN32_FIND_DATAW found{};
    const UniqueFindHandle find(FindFirstFileExW((*parent + L'*').c_str(), FindExInfoBasic, &found,
                                                 FindExSearchLimitToDirectories, nullptr, 0));
    if (!find)
        return std::nullopt;
    do {
        const std::wstring_view name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..")
            continue;
        const std::wstring candidate = *parent + std::wstring(name) + L'\\';
        if (!SameText(candidate, renamed) && IdAt(candidate + below) == watch.heldId)
            return DiskChanges::Entry{renamed.substr(0, renamed.size() - 1), true,
                                      candidate.substr(0, candidate.size() - 1)};
    } while (FindNextFileW(find.get(), &found));
    return std::nullopt;
}

// Where the held folder went, told once, when a folder above it was
// renamed or moved: no notice of the watch says so. Not found beside the
// folder renamed, it was moved elsewhere or deleted, and went from where
// the caller knows it.
std::optional<DiskChanges::Entry> WentFromItsPath(Watch& watch)
{
    if (!HeldFolderLeftItsPath(watch))
        return std::nullopt;
    watch.heldSought = true;
    const std::wstring held = watch.from.substr(0, watch.from.size() - 1);
    return RenameAbove(watch).value_or(DiskChanges::Entry{held, true, {}});
}

void CALLBACK Arrived(DWORD error, DWORD bytes, OVERLAPPED* overlapped)
{
    Watch& watch = *reinterpret_cast<Watch*>(overlapped);
    if (error == ERROR_OPERATION_ABORTED || watch.ending) {
        watch.done = true;
        return;
    }
    if (error != ERROR_SUCCESS || bytes == 0) {
        // Lost notices (ERROR_NOTIFY_ENUM_DIR, or a buffer that overflowed),
        // or a watch the folder's end broke: all below it is old.
        Tell(*watch.shared, [&](DiskChanges& changes) { changes.lost.push_back(watch.root); });
        if (error != ERROR_SUCCESS && error != ERROR_NOTIFY_ENUM_DIR) {
            watch.done = true;
            return;
        }
    } else {
        // A change in a folder whose parent was renamed just before comes
        // after the rename, so that it is not taken for the folder's going.
        std::optional<DiskChanges::Entry> went = WentFromItsPath(watch);
        Tell(*watch.shared, [&](DiskChanges& changes) {
            if (went)
                changes.entries.push_back(std::move(*went));
            const auto* base = reinterpret_cast<const BYTE*>(watch.buffer.data());
            for (DiskChanges::Entry& entry : ChangesOf(watch, ReadNoticeRecords(base, bytes)))
                changes.entries.push_back(std::move(entry));
        });
    }
    Issue(watch);
}

// A held folder deleted stays until the last handle closes (unless the
// deleter asked for POSIX semantics): its watch lets it go, and tells that
// the watched folder, which had to go first, went.
bool BeingDeleted(const Watch& watch)
{
    FILE_STANDARD_INFO standard{};
    return GetFileInformationByHandleEx(watch.folder.get(), FileStandardInfo, &standard, sizeof standard) &&
           standard.DeletePending;
}

std::unique_ptr<Watch> StartFrom(const std::wstring& root, const std::wstring& from, FolderWatches::Shared& shared)
{
    auto watch = std::make_unique<Watch>();
    watch->root = root;
    watch->from = from;
    watch->shared = &shared;
    if (const auto renamed = shared.renamedFrom.find(root); renamed != shared.renamedFrom.end())
        watch->formerly = renamed->second;
    watch->folder.reset(CreateFileW(from.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!watch->folder || !Issue(*watch))
        return nullptr;
    watch->heldId = IdOf(watch->folder.get());
    return watch;
}

// Only a folder that is there is watched: a parent that is there alone
// would tell of nothing until the folder came. A watch held on the folder
// itself follows nothing beside it.
std::unique_ptr<Watch> Start(const std::wstring& root, FolderWatches::Shared& shared, bool onItself)
{
    const DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    if (const std::optional<std::wstring> parent = ParentOf(root); parent && !onItself) {
        if (std::unique_ptr<Watch> watch = StartFrom(root, *parent, shared)) {
            // Wine follows a folder below a watched one only once it is
            // opened after the watch began; Windows needs no such open.
            UniqueFileHandle({CreateFileW(root.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr)});
            return watch;
        }
    }
    return StartFrom(root, root, shared);
}

// Whether a folder about to be watched holds the folder an ending watch
// holds: a folder's watch widened to its parent's, say. Wine forgets which
// folders it follows below a folder once the last handle on it closes, even
// where a new watch has opened them since, so there the old handle must
// close before the new watch begins. Elsewhere the new watch begins first,
// so that what the old one followed stays followed.
bool WidensAnEndingWatch(const std::vector<std::wstring>& wanted,
                         const std::map<std::wstring, std::unique_ptr<Watch>>& watches,
                         const std::vector<std::unique_ptr<Watch>>& ending)
{
    for (const std::wstring& root : wanted) {
        if (watches.count(root))
            continue;
        for (const auto& watch : ending) {
            if (StartsWith(watch->from, root))
                return true;
        }
    }
    return false;
}

// Waits a moment, alertably, for the ending watches' reads to end, and
// closes their handles.
void LetEndingWatchesGo(std::vector<std::unique_ptr<Watch>>& ending)
{
    constexpr DWORD kEndWaitMs = 2000;
    const ULONGLONG start = GetTickCount64();
    const auto done = [](const auto& watch) { return watch->done; };
    while (!std::all_of(ending.begin(), ending.end(), done) && GetTickCount64() - start < kEndWaitMs)
        SleepEx(10, TRUE);
    ending.erase(std::remove_if(ending.begin(), ending.end(), done), ending.end());
}

// The wanted folders whose following would pass the bound: in their order,
// each one's cost against the sum of those followed before it. Once past,
// a folder stays past for as long as it is wanted, so that a walk counting
// it again from nothing does not start its watch on the way.
void MarkPastBound(const std::vector<std::wstring>& wanted, const std::vector<FollowCost>& costs, uint64_t bound,
                   std::set<std::wstring>& pastBound)
{
    for (auto at = pastBound.begin(); at != pastBound.end();)
        at = std::find(wanted.begin(), wanted.end(), *at) == wanted.end() ? pastBound.erase(at) : std::next(at);
    uint64_t followed = 0;
    for (size_t at = 0; at < wanted.size(); ++at) {
        if (pastBound.count(wanted[at]))
            continue;
        const uint64_t cost = at < costs.size() && costs[at] ? std::max<uint64_t>(costs[at]->load(), 1) : 1;
        if (cost > bound - followed)
            pastBound.insert(wanted[at]);
        else
            followed += cost;
    }
}

// Whether a watch held on this folder would follow a folder that must not
// be: one past the bound below it. A watch held on a folder's parent, made
// or to be made, asks it of the parent.
bool FollowsPastBound(const std::wstring& held, const std::set<std::wstring>& pastBound)
{
    return std::any_of(pastBound.begin(), pastBound.end(),
                       [&](const std::wstring& folder) { return StartsWith(folder, held); });
}

// A watch that ended by itself is started again after a pause that doubles
// with each try and each time it ends again, up to a minute: a file system
// whose watches end at once costs a walk a minute at most.
struct Retry {
    ULONGLONG at = 0;
    DWORD pauseMs = 1000;
};
constexpr DWORD kLongestRetryPauseMs = 60 * 1000;
DWORD Doubled(DWORD pauseMs)
{
    return std::min(pauseMs * 2, kLongestRetryPauseMs);
}

// Under Wine each folder followed takes one of the user's inotify watches:
// a quarter of them at most, so that other programs keep theirs. Windows
// has no such cost.
uint64_t SystemFollowBound()
{
    const std::optional<uint64_t> allowed = InotifyWatchesAllowed();
    return allowed ? *allowed / 4 : UINT64_MAX;
}

// The thread: it starts and ends watches as the wanted folders change, and
// waits alertably in between, so that each watch's completion runs here.
void WatchMain(const std::shared_ptr<FolderWatches::Shared>& shared)
{
    // Each wanted folder's watch; null where it could not start or ended by
    // itself (a lost one is tried again). Watches let go of wait in ending
    // until their read is no longer on its way, so that a folder wanted
    // again at once gets a new watch.
    std::map<std::wstring, std::unique_ptr<Watch>> watches;
    std::vector<std::unique_ptr<Watch>> ending;
    std::set<std::wstring> pastBound;
    std::map<std::wstring, Retry> lost;
    // The last pause of each wanted folder whose watch ended by itself.
    std::map<std::wstring, DWORD> pauses;
    std::optional<uint64_t> systemBound;
    const auto letGo = [&](std::unique_ptr<Watch> watch) {
        watch->ending = true;
        if (!watch->done)
            CancelIoEx(watch->folder.get(), &watch->overlapped);
        ending.push_back(std::move(watch));
    };
    const auto tellLost = [&](const std::wstring& root) {
        Tell(*shared, [&](DiskChanges& changes) { changes.lost.push_back(root); });
    };
    for (;;) {
        std::vector<std::wstring> wanted;
        std::vector<FollowCost> costs;
        std::optional<uint64_t> told;
        std::vector<WatchesStarted> started;
        bool stop;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            stop = shared->stop;
            if (!stop) {
                wanted = shared->wanted;
                costs = shared->costs;
            }
            told = shared->bound;
            started.swap(shared->started);
        }
        // Read once, outside the lock.
        if (!told && !systemBound)
            systemBound = SystemFollowBound();
        const uint64_t bound = told ? *told : *systemBound;
        MarkPastBound(wanted, costs, bound, pastBound);
        const ULONGLONG now = GetTickCount64();
        bool closeFirst = false;
        for (auto at = watches.begin(); at != watches.end();) {
            const std::wstring& root = at->first;
            const bool wantedStill = std::find(wanted.begin(), wanted.end(), root) != wanted.end();
            std::unique_ptr<Watch>& watch = at->second;
            if (watch && !watch->done && wantedStill && BeingDeleted(*watch)) {
                const std::wstring folder = root.substr(0, root.size() - 1);
                Tell(*shared, [&](DiskChanges& changes) { changes.entries.push_back(DiskChanges::Entry{folder, true, {}}); });
                letGo(std::move(watch));
            } else if (std::optional<DiskChanges::Entry> went;
                       watch && !watch->done && wantedStill && (went = WentFromItsPath(*watch))) {
                // The caller follows the rename, and asks for the folders by
                // their new paths.
                Tell(*shared, [&](DiskChanges& changes) { changes.entries.push_back(std::move(*went)); });
            } else if (watch && wantedStill && watch->done) {
                const DWORD pause = pauses.count(root) ? Doubled(pauses[root]) : Retry{}.pauseMs;
                pauses[root] = pause;
                lost.emplace(root, Retry{now + pause, pause});
                letGo(std::move(watch));
            } else if (watch && wantedStill && watch->from != watch->root && FollowsPastBound(watch->from, pastBound)) {
                // Held on the folder itself from now on; what changed in
                // between is not known. Wine keeps following all below a
                // folder while a folder below it is watched, so the parent's
                // handles close first.
                letGo(std::move(watch));
                lost.emplace(root, Retry{now});
                closeFirst = true;
            } else if (watch && (!wantedStill || pastBound.count(root))) {
                letGo(std::move(watch));
            }
            if (!wantedStill) {
                lost.erase(root);
                pauses.erase(root);
            }
            at = wantedStill ? std::next(at) : watches.erase(at);
        }
        if (!stop && (closeFirst || WidensAnEndingWatch(wanted, watches, ending)))
            LetEndingWatchesGo(ending);
        for (const std::wstring& root : wanted) {
            if (stop || pastBound.count(root))
                continue;
            const std::optional<std::wstring> parent = ParentOf(root);
            const bool onItself = parent && FollowsPastBound(*parent, pastBound);
            const auto retry = lost.find(root);
            if (!watches.count(root)) {
                watches.emplace(root, Start(root, *shared, onItself));
            } else if (!watches[root] && retry != lost.end() && now >= retry->second.at) {
                // What changed while it was not followed is not known.
                if ((watches[root] = Start(root, *shared, onItself))) {
                    lost.erase(retry);
                    tellLost(root);
                } else {
                    retry->second.pauseMs = Doubled(retry->second.pauseMs);
                    pauses[root] = retry->second.pauseMs;
                    retry->second.at = now + retry->second.pauseMs;
                }
            }
        }
        ending.erase(std::remove_if(ending.begin(), ending.end(), [](const auto& watch) { return watch->done; }),
                     ending.end());
        std::set<std::wstring> watched;
        std::map<std::wstring, NotFollowed> notFollowed;
        for (const auto& [root, watch] : watches) {
            if (watch)
                watched.insert(root);
            else
                notFollowed[root] = lost.count(root) ? NotFollowed::kLost : NotFollowed::kFailed;
        }
        for (const std::wstring& root : pastBound)
            notFollowed[root] = NotFollowed::kPastBound;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->watched = std::move(watched);
            shared->notFollowed = std::move(notFollowed);
        }
        for (const WatchesStarted& signal : started)
            SetEvent(signal->get());
        if (stop && watches.empty() && ending.empty())
            return;
        const bool idle = watches.empty() && ending.empty();
        WaitForSingleObjectEx(shared->wake.get(), idle ? INFINITE : kDeletionCheckMs, TRUE);
    }
}

} // namespace

FolderWatches::FolderWatches() : m_shared(std::make_shared<Shared>())
{
    std::shared_ptr<Shared> shared = m_shared;
    m_thread.Start([shared] { WatchMain(shared); });
}

FolderWatches::~FolderWatches()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->notice = nullptr;
    }
    SetEvent(m_shared->wake.get());
    m_thread.LetGo();
}

void FolderWatches::SetNotice(ChangeNotice notice, void* context)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->notice = notice;
    m_shared->context = context;
}

WatchesStarted FolderWatches::Watch(const std::vector<CString>& folders, std::vector<FollowCost> costs)
{
    auto started = std::make_shared<const UniqueKernelHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::vector<std::wstring> wanted;
    std::set<std::wstring> pastLimit;
    for (const CString& folder : folders) {
        std::wstring root(folder.GetString(), static_cast<size_t>(folder.GetLength()));
        if (!root.empty() && root.back() != L'\\')
            root += L'\\';
        if (wanted.size() == kMaxWatchedFolders)
            pastLimit.insert(std::move(root));
        else
            wanted.push_back(std::move(root));
    }
    costs.resize(std::min(costs.size(), wanted.size()));
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->wanted = std::move(wanted);
        m_shared->costs = std::move(costs);
        m_shared->pastLimit = std::move(pastLimit);
        m_shared->started.push_back(started);
    }
    SetEvent(m_shared->wake.get());
    return started;
}

DiskChanges FolderWatches::Take()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return std::exchange(m_shared->changes, DiskChanges{});
}

bool FolderWatches::IsWatched(const std::wstring& folder) const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->watched.count(folder) != 0;
}

void FolderWatches::SetFollowBound(uint64_t folders)
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->bound = folders;
    }
    SetEvent(m_shared->wake.get());
}

namespace {

// The entry of a map or set of topmost folders (disjoint, each ending in a
// backslash) that holds the folder: the greatest one not after it.
template <typename Folders>
auto HolderOf(const Folders& folders, const std::wstring& folder)
{
    auto at = folders.upper_bound(folder);
    if (at == folders.begin())
        return folders.end();
    --at;
    const std::wstring& root = [&]() -> const std::wstring& {
        if constexpr (requires { at->first; })
            return at->first;
        else
            return *at;
    }();
    return StartsWith(folder, root) ? at : folders.end();
}

} // namespace

std::optional<NotFollowed> FolderWatches::WhyNotFollowed(std::wstring_view path) const
{
    std::wstring folder(path);
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (HolderOf(m_shared->pastLimit, folder) != m_shared->pastLimit.end())
        return NotFollowed::kPastLimit;
    if (const auto at = HolderOf(m_shared->notFollowed, folder); at != m_shared->notFollowed.end())
        return at->second;
    return std::nullopt;
}
