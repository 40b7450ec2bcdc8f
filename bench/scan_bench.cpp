// Walks one large tree with the size engine on 1, 2, 4 and 8 threads and
// with bare single-thread recursions, measures each thread count's peak
// working set (in a process of its own, so no walk inherits another's
// memory), and how long a new selection waits for a running walk to stop.
// Prints seconds, entries per second and ratios; the native du baseline is
// timed by scripts/bench around this program.
#include "bench/BenchChild.h"
#include "bench/BenchTiming.h"
#include "framework/UniqueHandle.h"
#include "size/engine/SizeEngine.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {


struct BareResult {
    uint64_t bytes = 0;
    uint64_t entries = 0;
};

HANDLE OpenListing(const std::wstring& pattern, WIN32_FIND_DATAW& entry, bool basicLargeFetch)
{
    if (!basicLargeFetch)
        return FindFirstFileW(pattern.c_str(), &entry);
    return FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                            FIND_FIRST_EX_LARGE_FETCH);
}

void BareWalk(const std::wstring& prefix, BareResult& result, bool basicLargeFetch = false)
{
    WIN32_FIND_DATAW entry;
    const UniqueFindHandle search(OpenListing(prefix + L"*", entry, basicLargeFetch));
    if (!search)
        return;
    do {
        ++result.entries;
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            BareWalk(prefix + name + L"\\", result, basicLargeFetch);
        else
            result.bytes += (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    } while (FindNextFileW(search.get(), &entry));
}


// Nearest rank: the smallest value that at least 99 % of the tries reach.
double Percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t rank = (values.size() * 99 + 99) / 100;
    return values[rank - 1];
}

constexpr int kThreadCounts[] = {1, 2, 4, 8};

// A whole run of the engine over root, its walk on that many threads: the
// total it counted.
uint64_t MeasureWithEngine(const std::wstring& root, int threads)
{
    CSizeEngine engine(SizeEngineOptions{.walkThreads = threads});
    engine.SetFolders({CString(root.c_str())});
    engine.WaitForWorker(INFINITE);
    return engine.GetTotal();
}

// One walk in this process, whose peak working set is then the walk's.
int WalkOnce(const std::wstring& root, int threads)
{
    PROCESS_MEMORY_COUNTERS before{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    MeasureWithEngine(root, threads);
    PROCESS_MEMORY_COUNTERS after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    std::printf("PEAK %llu %llu\n", static_cast<unsigned long long>(after.PeakWorkingSetSize),
                static_cast<unsigned long long>(after.PeakWorkingSetSize - before.WorkingSetSize));
    return 0;
}

// The peak working set of a walk on that many threads, in bytes: the whole
// process's and what the walk added to it. Runs this program again.
bool PeakWorkingSet(const std::wstring& root, int threads, unsigned long long& peak, unsigned long long& added)
{
    const std::string output = RunSelf(L"\"" + root + L"\\\" --walk-once " + std::to_wstring(threads));
    return std::sscanf(output.c_str(), "PEAK %llu %llu", &peak, &added) == 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_bench FOLDER\\\n");
        return 2;
    }
    std::wstring root = argv[1];
    if (root.back() != L'\\')
        root += L'\\';
    if (argc == 4 && std::wstring(argv[2]) == L"--walk-once")
        return WalkOnce(root, _wtoi(argv[3]));

    BareResult warm;
    BareWalk(root, warm); // fills the caches, and counts the entries

    constexpr int kRounds = 3;
    std::vector<double> bareTimes, bareExTimes, bareExtendedTimes;
    std::vector<std::vector<double>> engineTimes(std::size(kThreadCounts));
    std::vector<uint64_t> engineBytes(std::size(kThreadCounts));
    BareResult bare;
    for (int round = 0; round < kRounds; ++round) {
        bare = BareResult{};
        double start = Now();
        BareWalk(root, bare);
        bareTimes.push_back(Now() - start);

        BareResult bareEx;
        start = Now();
        BareWalk(root, bareEx, true);
        bareExTimes.push_back(Now() - start);

        // The same listings in the extended-length form the engine uses.
        BareResult bareExtended;
        start = Now();
        BareWalk(L"\\\\?\\" + root, bareExtended, true);
        bareExtendedTimes.push_back(Now() - start);

        for (size_t index = 0; index < std::size(kThreadCounts); ++index) {
            start = Now();
            engineBytes[index] = MeasureWithEngine(root, kThreadCounts[index]);
            engineTimes[index].push_back(Now() - start);
        }
    }
    double bareSeconds = Median(bareTimes);
    double entries = static_cast<double>(bare.entries);
    std::printf("tree: %llu entries, %llu bytes\n", static_cast<unsigned long long>(bare.entries),
                static_cast<unsigned long long>(bare.bytes));
    std::printf("bare FindFirstFileW recursion: %.3f s, %.0f entries/s\n", bareSeconds, entries / bareSeconds);
    double bareExSeconds = Median(bareExTimes);
    std::printf("bare FindFirstFileExW recursion (basic, large fetch), the baseline: %.3f s, %.0f entries/s\n",
                bareExSeconds, entries / bareExSeconds);
    std::printf("listing call ratio, Ex basic+large fetch / plain: %.2f\n", bareExSeconds / bareSeconds);
    double bareExtendedSeconds = Median(bareExtendedTimes);
    std::printf("the same with \\\\?\\ paths: %.3f s, %.2fx plain\n", bareExtendedSeconds,
                bareExtendedSeconds / bareSeconds);

    unsigned long long onePeak = 0;
    for (size_t index = 0; index < std::size(kThreadCounts); ++index) {
        int threads = kThreadCounts[index];
        double seconds = Median(engineTimes[index]);
        unsigned long long peak = 0, added = 0;
        bool measured = PeakWorkingSet(root, threads, peak, added);
        if (threads == 1)
            onePeak = peak;
        std::printf("engine on %d thread%s: %.3f s, %.0f entries/s, %.2fx faster than the baseline, %llu bytes%s; "
                    "peak working set %.1f MB (%.1f MB for the walk), %.2fx one thread's\n",
                    threads, threads == 1 ? " " : "s", seconds, entries / seconds, bareExSeconds / seconds,
                    static_cast<unsigned long long>(engineBytes[index]),
                    engineBytes[index] == engineBytes[0] ? "" : " (differs from one thread's)",
                    measured ? peak / 1048576.0 : 0.0, measured ? added / 1048576.0 : 0.0,
                    measured && onePeak ? static_cast<double>(peak) / static_cast<double>(onePeak) : 0.0);
    }
    size_t chosen = 0;
    while (kThreadCounts[chosen] != kWalkThreads)
        ++chosen;
    std::printf("WALK_SECONDS %.6f\n", Median(engineTimes[chosen]));

    // Cancel latency: how long a new selection waits for a running walk.
    std::vector<double> latencies;
    std::vector<CString> big{CString(root.c_str())};
    std::vector<CString> none;
    for (int attempt = 0; attempt < 20; ++attempt) {
        CSizeEngine engine;
        engine.SetFolders(big);
        Sleep(20 + attempt * 7);
        double start = Now();
        engine.SetFolders(none);
        latencies.push_back(Now() - start);
        engine.WaitForWorker(INFINITE);
    }
    std::printf("cancel latency of SetFolders during a %d-thread walk: median %.2f ms, p99 %.2f ms, max %.2f ms "
                "(20 tries)\n",
                kWalkThreads, Median(latencies) * 1000, Percentile99(latencies) * 1000,
                *std::max_element(latencies.begin(), latencies.end()) * 1000);
    return 0;
}
