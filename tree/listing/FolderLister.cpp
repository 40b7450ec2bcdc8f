#include "tree/listing/FolderLister.h"
#include "framework/PathForms.h"

#include "framework/DirectoryListing.h"
#include "framework/FolderAccess.h"
#include "framework/Wow64RedirectionOff.h"
#include "size/walk/WalkStep.h"
#include "tree/listing/PathBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// A new subfolder's probe reads one batch of its listing: a folder of many
// files is probed whole only once its row is in view, so that opening a
// folder of big folders never lists them all (and never slows a count on
// the same volume with it).
constexpr size_t kListingProbeBatches = 1;

// A subfolder in listing order, and for a new one its probe. A link, or a
// folder whose listing would fetch it from a server, is never probed: it
// gets its item, without a button, from its listing entry alone.
struct Entry {
    std::wstring name;
    bool known = false;
    bool passedOver = false;
    FolderProbe probe;
};

} // namespace

// The probes of one listing, handed out one subfolder at a time to the
// thread that listed it and to any idle one that joins.
struct ProbeJob {
    // Both point into the stack frame of List, so the job must not be touched once that call has
    // gone on past its wait for the helpers.
    const std::wstring* prefix = nullptr;
    std::vector<Entry>* entries = nullptr;
    // Runs past the number of entries, as each thread that finds no more work has still added one;
    // hence the test with less-than in HasWork.
    std::atomic<size_t> next{0};
    // Guarded by Shared's mutex, unlike next.
    int helpers = 0;

    bool HasWork() const { return next.load() < entries->size(); }
};

struct FolderLister::QueuedRequest {
    uint64_t ticket = 0;
    HTREEITEM item = nullptr;
    std::wstring folder;
    std::unordered_set<std::wstring> known;
    Kind kind = Kind::Listing;
};

struct FolderLister::Shared {
    std::mutex mutex;
    std::condition_variable changed; // a request, a job to help with, the end
    std::condition_variable ready;   // a listing finished
    std::deque<QueuedRequest> requests;
    std::vector<FolderListing> done;
    ProbeJob* job = nullptr;
    uint64_t lastTicket = 0;
    std::atomic<bool> cancel{false};
    // Requests waiting: a helping thread leaves the job for them.
    std::atomic<int> queued{0};
    ReadyNotice notice = nullptr;
    void* noticeContext = nullptr;
    ListingHook hook = nullptr;
    void* hookContext = nullptr;

    void Serve();
    FolderListing List(QueuedRequest& request);
    FolderListing Describe(const QueuedRequest& request);
    FolderListing MeasureSpace(const QueuedRequest& request);
    FolderListing ProbeWhole(const QueuedRequest& request);
    void CallHook(const std::wstring& folder);
    void Probe(ProbeJob& job, bool helping);
};

FolderLister::FolderLister() : m_shared(std::make_shared<Shared>()) {}

FolderLister::~FolderLister()
{
    Cancel();
}

void FolderLister::Cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->cancel = true;
        m_shared->notice = nullptr;
        m_shared->hook = nullptr;
    }
    m_shared->changed.notify_all();
    // A listing blocked on a slow drive or a share is cancelled where the
    // system can cancel it; the wait stays bounded either way.
    m_threads.LetGo();
}

void FolderLister::SetReadyNotice(ReadyNotice notice, void* context)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->notice = notice;
    m_shared->noticeContext = context;
}

void FolderLister::SetListingHook(ListingHook hook, void* context)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->hook = hook;
    m_shared->hookContext = context;
}

void FolderLister::StartThreads()
{
    for (int index = 0; index < kListingThreads; ++index) {
        // Each thread holds the shared state for as long as it runs.
        m_threads.Start([shared = m_shared] { shared->Serve(); });
    }
}

uint64_t FolderLister::Request(HTREEITEM item, std::wstring folder, std::unordered_set<std::wstring> known)
{
    return Queue(item, std::move(folder), std::move(known), Kind::Listing);
}

uint64_t FolderLister::RequestDriveSpace(HTREEITEM item, std::wstring root)
{
    return Queue(item, std::move(root), {}, Kind::DriveSpace);
}

uint64_t FolderLister::RequestDriveFacts(HTREEITEM item, std::wstring root)
{
    return Queue(item, std::move(root), {}, Kind::DriveFacts);
}

uint64_t FolderLister::RequestProbe(HTREEITEM item, std::wstring folder)
{
    return Queue(item, std::move(folder), {}, Kind::Probe);
}

uint64_t FolderLister::Queue(HTREEITEM item, std::wstring folder, std::unordered_set<std::wstring> known,
                             Kind kind)
{
    if (m_threads.Empty())
        StartThreads();
    if (m_threads.Empty())
        return 0; // no thread could start: nothing would ever answer
    uint64_t ticket;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        ticket = ++m_shared->lastTicket;
        m_shared->requests.push_back(QueuedRequest{ticket, item, std::move(folder), std::move(known), kind});
        ++m_shared->queued;
    }
    m_shared->changed.notify_one();
    return ticket;
}

// Only waits: the listing stays in the done list until a TakeReady removes it. False means the
// time ran out first.
bool FolderLister::WaitFor(uint64_t ticket, DWORD ms) const
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    auto isReady = [&] {
        return std::any_of(m_shared->done.begin(), m_shared->done.end(),
                           [&](const FolderListing& listing) { return listing.ticket == ticket; });
    };
    if (ms == INFINITE) {
        m_shared->ready.wait(lock, isReady);
        return true;
    }
    return m_shared->ready.wait_for(lock, std::chrono::milliseconds(ms), isReady);
}

std::vector<FolderListing> FolderLister::TakeReady()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return std::exchange(m_shared->done, {});
}

std::optional<FolderListing> FolderLister::TakeReady(uint64_t ticket)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    std::vector<FolderListing>& done = m_shared->done;
    auto found = std::find_if(done.begin(), done.end(), [&](const FolderListing& listing) { return listing.ticket == ticket; });
    if (found == done.end())
        return std::nullopt;
    // Moved out before the erase, which shifts the later listings down and makes the iterator
    // invalid.
    FolderListing listing = std::move(*found);
    done.erase(found);
    return listing;
}

void FolderLister::Shared::Serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return cancel || !requests.empty() || (job && job->HasWork()); });
        if (cancel)
            return;
        if (requests.empty()) {
            ProbeJob& helped = *job;
            ++helped.helpers;
            lock.unlock();
            Probe(helped, true);
            lock.lock();
            --helped.helpers;
            changed.notify_all();
            continue;
        }
        QueuedRequest request = std::move(requests.front());
        requests.pop_front();
        --queued;
        lock.unlock();
        FolderListing listing = request.kind == Kind::DriveFacts   ? Describe(request)
                                : request.kind == Kind::DriveSpace ? MeasureSpace(request)
                                : request.kind == Kind::Probe      ? ProbeWhole(request)
                                                                   : List(request);
        lock.lock();
        if (cancel)
            return;
        done.push_back(std::move(listing));
        ready.notify_all();
        if (notice)
            notice(noticeContext);
    }
}

void FolderLister::Shared::CallHook(const std::wstring& folder)
{
    // Copied under the lock but called outside it, so a hook can hold this listing back without
    // stopping the other threads.
    ListingHook hookNow;
    void* hookContextNow;
    {
        std::lock_guard<std::mutex> lock(mutex);
        hookNow = hook;
        hookContextNow = hookContext;
    }
    if (hookNow)
        hookNow(folder, hookContextNow);
}

namespace {

// The space free to this user, and the drive's capacity.
bool AskSpace(const std::wstring& root, uint64_t& freeBytes, uint64_t& totalBytes)
{
    ULARGE_INTEGER freeToUser{}, total{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &freeToUser, &total, nullptr))
        return false;
    freeBytes = freeToUser.QuadPart;
    totalBytes = total.QuadPart;
    return true;
}

} // namespace

FolderListing FolderLister::Shared::ProbeWhole(const QueuedRequest& request)
{
    FolderListing listing;
    listing.ticket = request.ticket;
    listing.item = request.item;
    const Wow64RedirectionOff redirectionOff;
    listing.probe = ProbeFolder(request.folder.c_str()).hasSubfolders;
    return listing;
}

FolderListing FolderLister::Shared::MeasureSpace(const QueuedRequest& request)
{
    FolderListing listing;
    listing.ticket = request.ticket;
    listing.item = request.item;
    listing.spaceOnly = true;
    CallHook(request.folder);
    listing.spaceKnown = AskSpace(request.folder, listing.freeBytes, listing.totalBytes);
    return listing;
}

FolderListing FolderLister::Shared::Describe(const QueuedRequest& request)
{
    FolderListing listing;
    listing.ticket = request.ticket;
    listing.item = request.item;
    CallHook(request.folder);
    DriveFacts facts;
    facts.type = GetDriveTypeW(request.folder.c_str());
    // Longer than any file system's label: one that does not fit is none.
    wchar_t label[MAX_PATH + 1] = {};
    if (GetVolumeInformationW(request.folder.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
        facts.label = label;
    facts.spaceKnown = AskSpace(request.folder, facts.freeBytes, facts.totalBytes);
    {
        const Wow64RedirectionOff redirectionOff;
        facts.hasSubfolders = ProbeFolder(request.folder.c_str()).hasSubfolders;
    }
    listing.drive = std::move(facts);
    return listing;
}

FolderListing FolderLister::Shared::List(QueuedRequest& request)
{
    FolderListing listing;
    listing.ticket = request.ticket;
    listing.item = request.item;
    CallHook(request.folder);
    if (IsLinkFolder(request.folder.c_str())) {
        listing.complete = true; // a link is never listed: it holds nothing here
        return listing;
    }

    std::wstring prefix = request.folder;
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';
    // "X:\": the drive's space is asked again with its root's listing, as F5 lists it.
    if (IsDriveRoot(prefix))
        listing.spaceKnown = AskSpace(prefix, listing.freeBytes, listing.totalBytes);
    std::vector<Entry> entries;
    {
        const Wow64RedirectionOff redirectionOff;
        DirectoryListing folder(prefix);
        while (const WIN32_FIND_DATAW* found = folder.Next()) {
            if (cancel)
                return listing;
            // Files can never be entered. An entry whose item path (with
            // its final backslash) would not fit is passed over: a cut path
            // could name another folder.
            if (!(found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                prefix.size() + wcslen(found->cFileName) + 1 > kPathCapacity - 1)
                continue;
            std::wstring name = found->cFileName;
            bool known = request.known.count(name) != 0;
            if (WalkStepOf(*found) == WalkStep::PassOver)
                entries.push_back(Entry{std::move(name), known, true, FolderProbe{true, false}});
            else
                entries.push_back(Entry{std::move(name), known, false, {}});
        }
        listing.complete = folder.IsComplete();
        if (!listing.complete && entries.empty() && GetFileAttributesW(prefix.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            listing.gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        }

        ProbeJob probes;
        probes.prefix = &prefix;
        probes.entries = &entries;
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = &probes;
        }
        changed.notify_all();
        Probe(probes, false);
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return probes.helpers == 0; });
        if (job == &probes)
            job = nullptr;
    }

    for (Entry& entry : entries) {
        if (entry.known || entry.probe.canEnter)
            listing.folders.push_back(
                ListedFolder{CString(entry.name.c_str()), entry.known, entry.probe.hasSubfolders, entry.probe.told});
    }
    return listing;
}

void FolderLister::Shared::Probe(ProbeJob& probes, bool helping)
{
    const Wow64RedirectionOff redirectionOff;
    std::wstring path;
    for (;;) {
        if (cancel || (helping && queued > 0))
            return;
        size_t index = probes.next++;
        if (index >= probes.entries->size())
            return;
        Entry& entry = (*probes.entries)[index];
        if (entry.known || entry.passedOver)
            continue;
        path = *probes.prefix + entry.name;
        entry.probe = ProbeFolder(path.c_str(), kListingProbeBatches);
    }
}
