// The NTFS file table against the walk:
//   table_bench K: NTFS_FOLDER OTHER_FOLDER
// reads drive K:'s table and gives NTFS_FOLDER's total from it, walks
// NTFS_FOLDER (a folder of K:) and OTHER_FOLDER (the same shape on another
// file system), and prints the seconds of each (medians; the first run of
// each warms the cache and is not counted), the table's bytes per record (its
// own accounting, and the process's peak working set over the first read),
// and how soon a read returns once cancelled.
#include "bench/BenchTiming.h"
#include "framework/UniqueHandle.h"
#include "size/engine/FolderChain.h"
#include "size/engine/TableRace.h"
#include "size/ntfs/NtfsTable.h"
#include "size/ntfs/RawVolume.h"
#include "size/walk/FolderStore.h"
#include "size/walk/FolderWalk.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTries = 5;
// A walk slower than this (a million files of the mounted image under Wine)
// is timed once after its warming run.
constexpr double kLongWalkSeconds = 5;



size_t PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

struct Walked {
    uint64_t bytes = 0;
    uint64_t files = 0;
    double seconds = 0;
};

Walked Walk(const std::wstring& folder)
{
    std::vector<double> times;
    Walked walked;
    int tries = kTries;
    for (int attempt = 0; attempt <= tries; ++attempt) {
        std::atomic<bool> cancel{false};
        std::atomic<uint64_t> total{0};
        const double start = Now();
        FolderWalk walk(cancel, total);
        walk.Run(folder, 4);
        const double seconds = Now() - start;
        if (attempt)
            times.push_back(seconds);
        else if (seconds > kLongWalkSeconds)
            tries = 1;
        walked.bytes = total;
        walked.files = walk.Files();
    }
    walked.seconds = Median(times);
    return walked;
}

struct Canceller {
    std::atomic<bool>* flag;
    DWORD afterMs;
    double raisedAt;
};

DWORD WINAPI CancelLater(LPVOID parameter)
{
    auto* canceller = static_cast<Canceller*>(parameter);
    Sleep(canceller->afterMs);
    canceller->raisedAt = Now();
    *canceller->flag = true;
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: table_bench K: NTFS_FOLDER OTHER_FOLDER\n");
        return 2;
    }
    RawVolume volume;
    if (!volume.Open(argv[1][0])) {
        std::printf("the volume can't be opened: error %lu\n", GetLastError());
        return 1;
    }
    const std::wstring ntfsFolder = argv[2];
    const std::wstring otherFolder = argv[3];
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};

    const size_t peakBefore = PeakWorkingSet();
    std::vector<double> times, fillTimes;
    size_t filledFolders = 0;
    std::optional<uint64_t> counted;
    size_t records = 0;
    size_t ownBytes = 0;
    size_t peakGrowth = 0;
    for (int attempt = 0; attempt <= kTries; ++attempt) {
        NtfsTable table;
        const double start = Now();
        if (const TableOutcome outcome = table.Read(volume, cancel, stop); outcome != TableOutcome::Read) {
            std::printf("the table could not be read: %ls\n", TableOutcomeText(outcome));
            return 1;
        }
        counted = TotalFromTable(table, ntfsFolder);
        if (attempt)
            times.push_back(Now() - start);
        else
            peakGrowth = PeakWorkingSet() - peakBefore;
        records = table.Records();
        ownBytes = table.PeakBytes();
        // The same read, and then every folder of the volume into a store,
        // as an answer of the drive's root fills it.
        if (attempt) {
            NtfsTable again;
            FolderStore store;
            const double fillStart = Now();
            again.Read(volume, cancel, stop);
            const auto chain = FolderChainOf(std::wstring(1, argv[1][0]) + L":\\");
            struct Fill {
                FolderStore* store;
                std::atomic<bool>* cancel;
                size_t folders = 0;
            } fill{&store, &cancel};
            if (chain)
                again.VisitFolders(
                    chain->references, std::wstring(1, argv[1][0]) + L":\\",
                    [](std::wstring_view path, const FolderFigures& figures, void* context) {
                        auto& filling = *static_cast<Fill*>(context);
                        filling.store->Keep(path, figures, *filling.cancel);
                        ++filling.folders;
                    },
                    &fill);
            fillTimes.push_back(Now() - fillStart);
            filledFolders = fill.folders;
        }
    }
    const double tableSeconds = Median(times);
    const double fillSeconds = Median(fillTimes);

    const Walked ntfsWalk = Walk(ntfsFolder);
    const Walked otherWalk = Walk(otherFolder);

    // A read cancelled partway: how long it goes on after the flag.
    std::atomic<bool> cancelPartway{false};
    Canceller canceller{&cancelPartway, static_cast<DWORD>(std::max(1.0, tableSeconds * 1000 / 3)), 0};
    const UniqueKernelHandle thread(CreateThread(nullptr, 0, &CancelLater, &canceller, 0, nullptr));
    NtfsTable cancelled;
    const TableOutcome outcome = cancelled.Read(volume, cancelPartway, stop);
    const double returnedAt = Now();
    WaitForSingleObject(thread.get(), INFINITE);

    std::printf("table: %zu records read and summed in %.4f s (median of %d); %ls = %lld bytes\n", records,
                tableSeconds, kTries, ntfsFolder.c_str(), counted ? static_cast<long long>(*counted) : -1LL);
    std::printf("table filling the store: %zu folders in %.4f s with the read, %.2fx the read and total alone "
                "(goal: 1.3 at most)\n",
                filledFolders, fillSeconds, fillSeconds / tableSeconds);
    std::printf("walk of %ls (ntfs-3g under Wine): %llu files, %llu bytes in %.4f s\n", ntfsFolder.c_str(),
                static_cast<unsigned long long>(ntfsWalk.files), static_cast<unsigned long long>(ntfsWalk.bytes),
                ntfsWalk.seconds);
    std::printf("walk of %ls (same shape): %llu files, %llu bytes in %.4f s\n", otherFolder.c_str(),
                static_cast<unsigned long long>(otherWalk.files), static_cast<unsigned long long>(otherWalk.bytes),
                otherWalk.seconds);
    std::printf("speed: the table is %.1fx the walk of the same shape and %.1fx the walk of the mounted volume "
                "(goal: 3x the first)\n",
                otherWalk.seconds / tableSeconds, ntfsWalk.seconds / tableSeconds);
    std::printf("memory: %.1f bytes per record held by the table; peak working set grew %.1f bytes per record "
                "over the first read, its 1 MiB read buffer included (goal: 64)\n",
                static_cast<double>(ownBytes) / static_cast<double>(records),
                static_cast<double>(peakGrowth) / static_cast<double>(records));
    std::printf("cancel: the read %s %.2f ms after its flag was raised (goal: within 10 ms)\n",
                outcome == TableOutcome::Cancelled ? "returned" : "had already ended",
                (returnedAt - canceller.raisedAt) * 1000);
    std::printf("totals agree: %s\n",
                counted && *counted == ntfsWalk.bytes && ntfsWalk.bytes == otherWalk.bytes ? "yes" : "NO");
    return 0;
}
