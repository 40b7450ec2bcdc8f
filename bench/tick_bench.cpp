// A second tick during a long walk: the engine measures a big folder alone,
// then again with a small folder ticked once 40 % of the first walk's time
// has passed, with its subtotals kept and without (then the second run
// walks the big folder again from nothing). Prints the seconds to each final figure
// and their ratios to the first walk alone, the bytes each kept folder
// costs, and the peak working set of a walk with subtotals against one
// without (each in a process of its own).
#include "bench/BenchChild.h"
#include "bench/BenchTiming.h"
#include "size/engine/SizeEngine.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 3;

struct Timed {
    double seconds = 0;
    uint64_t total = 0;
};

// The big folder alone, from nothing.
Timed FirstWalk(const CString& big, bool keep)
{
    CSizeEngine engine(SizeEngineOptions{.keepSubtotals = keep});
    const double start = Now();
    engine.SetFolders({big});
    engine.WaitForWorker(INFINITE);
    return Timed{Now() - start, engine.GetTotal()};
}

// The big folder, and the small one ticked that many seconds later: the
// seconds from the first tick to the final figure.
Timed SecondTick(const CString& big, const CString& small, double tickAfter, bool keep, size_t* kept = nullptr,
                 size_t* bytesBeside = nullptr)
{
    CSizeEngine engine(SizeEngineOptions{.keepSubtotals = keep});
    const double start = Now();
    engine.SetFolders({big});
    while (Now() - start < tickAfter && !engine.IsFinished())
        Sleep(1);
    engine.SetFolders({big, small});
    engine.WaitForWorker(INFINITE);
    const Timed timed{Now() - start, engine.GetTotal()};
    if (kept)
        *kept = engine.Store().Count();
    if (bytesBeside)
        *bytesBeside = engine.Store().BytesBesideNames();
    return timed;
}

// One walk in this process, whose peak working set is then the walk's.
int WalkOnce(const CString& big, bool keep)
{
    FirstWalk(big, keep);
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("PEAK %llu\n", static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    return 0;
}

unsigned long long PeakWorkingSet(const std::wstring& big, bool keep)
{
    const std::string output = RunSelf(L"\"" + big + L"\\\" --walk-once " + (keep ? L"1" : L"0"));
    unsigned long long peak = 0;
    return std::sscanf(output.c_str(), "PEAK %llu", &peak) == 1 ? peak : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wstring(argv[2]) == L"--walk-once")
        return WalkOnce(CString(argv[1]), _wtoi(argv[3]) != 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tick_bench BIG_FOLDER\\ SMALL_FOLDER\\\n");
        return 2;
    }
    const CString big(argv[1]), small(argv[2]);
    FirstWalk(big, true); // fills the caches

    std::vector<double> alone, plain, kept, restarted;
    uint64_t bigTotal = 0, bothTotal = 0;
    size_t keptFolders = 0, bytesBeside = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Timed first = FirstWalk(big, true);
        alone.push_back(first.seconds);
        plain.push_back(FirstWalk(big, false).seconds);
        bigTotal = first.total;
        const double tickAfter = first.seconds * 0.4;
        const Timed second = SecondTick(big, small, tickAfter, true, &keptFolders, &bytesBeside);
        kept.push_back(second.seconds);
        bothTotal = second.total;
        restarted.push_back(SecondTick(big, small, tickAfter, false).seconds);
    }
    const double aloneSeconds = Median(alone);
    std::printf("first walk alone: %.3f s, %llu bytes\n", aloneSeconds, static_cast<unsigned long long>(bigTotal));
    std::printf("a tick keeping every folder in the store: %.3f s, against %.3f s keeping nothing below the "
                "ticked folder: %.2fx (goal: 1.05 at most)\n",
                aloneSeconds, Median(plain), aloneSeconds / Median(plain));
    std::printf("second tick at 40 %%, subtotals kept: %.3f s to the final figure (%llu bytes), %.2fx the first "
                "walk alone (goal: 1.10 at most)\n",
                Median(kept), static_cast<unsigned long long>(bothTotal), Median(kept) / aloneSeconds);
    std::printf("second tick at 40 %%, the walk started over (no subtotals): %.3f s, %.2fx the first walk alone\n",
                Median(restarted), Median(restarted) / aloneSeconds);
    std::printf("kept folders: %zu, %.1f bytes each beside their names (goal: 40 at most)\n", keptFolders,
                keptFolders ? static_cast<double>(bytesBeside) / static_cast<double>(keptFolders) : 0.0);
    const unsigned long long peakKept = PeakWorkingSet(argv[1], true), peakPlain = PeakWorkingSet(argv[1], false);
    std::printf("peak working set of a walk: %.1f MB with subtotals, %.1f MB without, %.2fx\n", peakKept / 1048576.0,
                peakPlain / 1048576.0, peakPlain ? static_cast<double>(peakKept) / static_cast<double>(peakPlain) : 0.0);
    return 0;
}
