#include "size/walk/FolderWalk.h"

#include "framework/DirectoryListing.h"
#include "framework/UniqueHandle.h"
#include "framework/Wow64RedirectionOff.h"
#include "size/walk/SaturatingSum.h"
#include "size/walk/WalkStep.h"

#include <optional>

namespace {

// One folder being listed, where its prefix ends in the thread's path, and
// what its own files and kept subfolders hold, for its subtotal.
template <typename Node>
struct Level {
    DirectoryListing listing;
    size_t prefixLength = 0;
    std::shared_ptr<Node> node;
    uint64_t bytes = 0;
    uint32_t files = 0;
    uint32_t folders = 0;
    // A subfolder was passed over (its name can make no path): the
    // folder's own figure is not whole.
    bool passedOver = false;
};

} // namespace

void OpenKeptFolders(const FolderStore& store, std::wstring_view folder)
{
    std::vector<std::wstring> paths;
    store.VisitBelow(
        folder,
        [](std::wstring_view path, const FolderFigures&, const FolderFigures*, void* context) {
            static_cast<std::vector<std::wstring>*>(context)->emplace_back(path);
        },
        &paths);
    for (const std::wstring& path : paths) {
        UniqueFileHandle({CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr)});
    }
}

namespace {

uint32_t SaturatingCount(uint64_t count)
{
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

// Basic info and a large fetch: no short names, more entries per call. The
// listings use extended-length paths, so folders past MAX_PATH are counted
// on Windows too.
constexpr DWORD kListingFlags = FIND_FIRST_EX_LARGE_FETCH;

constexpr uint64_t kFilesPerFlush = 4096;

uint64_t DataLength(const WIN32_FIND_DATAW& entry)
{
    return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

} // namespace

void FolderWalk::Run(const std::wstring& root, int threads)
{
    std::wstring prefix = root;
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';
    m_pending.assign(1, Pending{prefix, OpenNode(nullptr, prefix)});
    m_busy = 0;
    m_over = false;
    m_helpersWanted = threads - 1;
    m_helpers.clear();

    Walker();
    for (const UniqueKernelHandle& helper : m_helpers)
        WaitForSingleObject(helper.get(), INFINITE);
}

namespace {

struct Started {
    std::shared_ptr<FolderWalk> walk;
    std::wstring root;
    int threads;
    std::shared_ptr<const void> keepAlive;
};

} // namespace

void FolderWalk::Start(std::shared_ptr<FolderWalk> walk, std::wstring root, int threads,
                       std::shared_ptr<const void> keepAlive)
{
    auto* started = new Started{walk, std::move(root), threads, std::move(keepAlive)};
    UniqueKernelHandle thread(CreateThread(nullptr, 0, &FolderWalk::StartedMain, started, 0, nullptr));
    if (!thread) {
        delete started;
        SetEvent(walk->Done());
    }
}

DWORD WINAPI FolderWalk::StartedMain(LPVOID parameter)
{
    std::unique_ptr<Started> started(static_cast<Started*>(parameter));
    started->walk->Run(started->root, started->threads);
    SetEvent(started->walk->Done());
    return 0;
}

// Every add counts itself before it reads the flag: once Detach has seen no
// add under way, none that follows passes the flag.
void FolderWalk::AddToTotal(uint64_t bytes)
{
    m_adding.fetch_add(1);
    if (!m_detached.load())
        AddSaturating(m_total, bytes);
    m_adding.fetch_sub(1);
}

void FolderWalk::CountFolders(uint64_t folders)
{
    m_folders.fetch_add(folders, std::memory_order_relaxed);
    if (m_cost)
        m_cost->fetch_add(folders, std::memory_order_relaxed);
}

void FolderWalk::Detach()
{
    m_detached = true;
    m_stop = true;
    while (m_adding.load() != 0)
        SwitchToThread();
}

// The helpers start at the first subfolder met, on the thread that meets
// it: a folder without subfolders, as most of a selection of many small
// folders are, is walked without a thread made and joined for it.
void FolderWalk::StartHelpers()
{
    // Lowered first: a helper that meets a subfolder finds none left to start.
    const int wanted = m_helpersWanted.exchange(0);
    for (int helper = 0; helper < wanted; ++helper) {
        UniqueKernelHandle thread(CreateThread(nullptr, 0, &FolderWalk::HelperMain, this, 0, nullptr));
        if (thread)
            m_helpers.push_back(std::move(thread));
    }
}

DWORD WINAPI FolderWalk::HelperMain(LPVOID walk)
{
    static_cast<FolderWalk*>(walk)->Walker();
    return 0;
}

// Each thread sees System32 itself, not WOW64's stand-in: the redirection is
// the thread's own.
void FolderWalk::Walker()
{
    std::optional<CancellableThreads::Membership> member;
    if (m_threads)
        member.emplace(*m_threads);
    const Wow64RedirectionOff redirectionOff;
    Pending pending;
    while (Take(pending)) {
        WalkFrom(std::move(pending.folder), std::move(pending.node));
        Finish();
    }
}

bool FolderWalk::Take(Pending& pending)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waiting;
    m_changed.wait(lock, [this] { return m_over || !m_pending.empty(); });
    --m_waiting;
    if (m_over)
        return false;
    pending = std::move(m_pending.back());
    m_pending.pop_back();
    ++m_busy;
    return true;
}

// A folder is handed over only to a thread that waits for one.
bool FolderWalk::Share(const std::wstring& folder, const std::shared_ptr<Node>& node)
{
    if (m_waiting.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (static_cast<int>(m_pending.size()) >= m_waiting.load())
        return false;
    m_pending.push_back(Pending{folder, node});
    m_changed.notify_one();
    return true;
}

// The walk is over when no thread walks and nothing waits to be walked, or
// at once when it is cancelled; either way every waiting thread is woken.
void FolderWalk::Finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_busy;
    if (Stopped() || (m_busy == 0 && m_pending.empty())) {
        m_over = true;
        m_changed.notify_all();
    }
}

bool FolderWalk::OpenListing(DirectoryListing& listing, const std::wstring& folder)
{
    if (m_hook.call)
        m_hook.call(folder, m_hook.context);
    // Every name: a file's size needs no path, whatever its name holds.
    return !Stopped() && listing.Open(folder, kListingFlags, ListedNames::All);
}

// Nodes exist only for a walk that keeps subtotals.
std::shared_ptr<FolderWalk::Node> FolderWalk::OpenNode(const std::shared_ptr<Node>& parent,
                                                       const std::wstring& path) const
{
    if (!m_store)
        return nullptr;
    auto node = std::make_shared<Node>();
    node->parent = parent;
    node->path = path;
    if (parent)
        parent->open.fetch_add(1);
    return node;
}

// A folder whose last part closed is finished: kept, and added to its
// parent. A walk that stops leaves its open folders unfinished, so only
// whole subtotals are ever kept.
void FolderWalk::CloseNode(std::shared_ptr<Node> node)
{
    while (node && node->open.fetch_sub(1) == 1) {
        if (Stopped())
            return;
        const FolderFigures figures{node->bytes.load(), node->files.load(), node->folders.load()};
        if (!node->torn.load())
            m_store->Keep(node->path, figures, m_cancel);
        std::shared_ptr<Node> parent = std::move(node->parent);
        if (parent) {
            if (node->torn.load())
                parent->torn = true;
            AddSaturating(parent->bytes, figures.bytes);
            parent->files.fetch_add(figures.files);
            parent->folders.fetch_add(figures.folders + 1);
        }
        node = std::move(parent);
    }
}

void FolderWalk::WalkFrom(std::wstring prefix, std::shared_ptr<Node> node)
{
    uint64_t sum = 0;
    uint64_t files = 0;
    auto flush = [&] {
        if (sum)
            AddToTotal(sum);
        if (files)
            m_files.fetch_add(files);
        sum = 0;
        files = 0;
    };
    using WalkLevel = Level<Node>;
    // The level's own figures go to its folder, which then closes its part.
    auto closeLevel = [&](WalkLevel& level, bool whole) {
        if (!level.node)
            return;
        if (!whole)
            level.node->torn = true;
        AddSaturating(level.node->bytes, level.bytes);
        level.node->files.fetch_add(level.files);
        level.node->folders.fetch_add(level.folders);
        CloseNode(std::move(level.node));
    };

    std::vector<WalkLevel> levels(1);
    levels.back().node = std::move(node);
    if (!OpenListing(levels.back().listing, prefix)) {
        if (!Stopped())
            closeLevel(levels.back(), false);
        return;
    }
    levels.back().prefixLength = prefix.size();

    while (!levels.empty()) {
        const WIN32_FIND_DATAW* entry = levels.back().listing.Next();
        if (!entry) {
            if (!Stopped())
                closeLevel(levels.back(), levels.back().listing.IsComplete() && !levels.back().passedOver);
            levels.pop_back();
            flush();
            continue;
        }
        if (Stopped())
            break;
        WalkLevel& level = levels.back();
        switch (WalkStepOf(*entry)) {
        case WalkStep::PassOver:
            continue;
        case WalkStep::Add:
            sum = SaturatingAdd(sum, DataLength(*entry));
            level.bytes = SaturatingAdd(level.bytes, DataLength(*entry));
            ++level.files;
            // A folder of many files still shows the total climbing.
            if (++files == kFilesPerFlush)
                flush();
            continue;
        case WalkStep::Enter:
            break;
        }
        // A folder whose name holds a separator, a colon or a NUL (a server
        // of another system can send one) would be another path joined.
        if (!IsPlainName(entry->cFileName)) {
            level.passedOver = true;
            continue;
        }
        prefix.resize(level.prefixLength);
        prefix += entry->cFileName;
        prefix += L'\\';
        // A folder finished before is taken as it was kept.
        FolderFigures kept;
        if (m_store && m_store->Find(prefix, kept)) {
            sum = SaturatingAdd(sum, kept.bytes);
            files += kept.files;
            level.bytes = SaturatingAdd(level.bytes, kept.bytes);
            level.files = SaturatingCount(uint64_t{level.files} + kept.files);
            level.folders = SaturatingCount(uint64_t{level.folders} + kept.folders + 1);
            CountFolders(uint64_t{kept.folders} + 1);
            if (m_openTaken)
                OpenKeptFolders(*m_store, prefix);
            continue;
        }
        // Only the first thread walks before the helpers exist, so only it
        // starts them.
        if (m_helpersWanted > 0)
            StartHelpers();
        CountFolders(1);
        std::shared_ptr<Node> child = OpenNode(level.node, prefix);
        if (Share(prefix, child))
            continue;
        WalkLevel next;
        next.node = std::move(child);
        if (OpenListing(next.listing, prefix)) {
            next.prefixLength = prefix.size();
            levels.push_back(std::move(next));
        } else if (!Stopped()) {
            closeLevel(next, false);
        }
    }
    flush();
}
