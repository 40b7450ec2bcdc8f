// Walks one large tree with the size engine and with a bare FindFirstFileW
// recursion, and measures how long a new selection waits for a running walk
// to stop. Prints seconds, entries per second and ratios; the native du
// baseline is timed by scripts/bench around this program.
#include "size/SizeEngine.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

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
    HANDLE search = OpenListing(prefix + L"*", entry, basicLargeFetch);
    if (search == INVALID_HANDLE_VALUE)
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
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

    BareResult warm;
    BareWalk(root, warm); // fills the caches, and counts the entries

    constexpr int kRounds = 3;
    std::vector<double> bareTimes, bareExTimes, bareExtendedTimes, engineTimes;
    uint64_t engineBytes = 0;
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

        CSizeEngine engine;
        start = Now();
        engine.ScanFolder(CString(root.c_str()));
        engineTimes.push_back(Now() - start);
        engineBytes = engine.GetTotal();
    }
    double bareSeconds = Median(bareTimes);
    double engineSeconds = Median(engineTimes);
    double entries = static_cast<double>(bare.entries);
    std::printf("tree: %llu entries, %llu bytes (engine counted %llu bytes)\n",
                static_cast<unsigned long long>(bare.entries), static_cast<unsigned long long>(bare.bytes),
                static_cast<unsigned long long>(engineBytes));
    std::printf("bare FindFirstFileW recursion: %.3f s, %.0f entries/s\n", bareSeconds, entries / bareSeconds);
    double bareExSeconds = Median(bareExTimes);
    std::printf("bare FindFirstFileExW recursion (basic, large fetch): %.3f s, %.0f entries/s\n", bareExSeconds,
                entries / bareExSeconds);
    std::printf("listing call ratio, Ex basic+large fetch / plain: %.2f\n", bareExSeconds / bareSeconds);
    double bareExtendedSeconds = Median(bareExtendedTimes);
    std::printf("the same with \\\\?\\ paths: %.3f s, %.2fx plain\n", bareExtendedSeconds,
                bareExtendedSeconds / bareSeconds);
    std::printf("engine ScanFolder:             %.3f s, %.0f entries/s\n", engineSeconds, entries / engineSeconds);
    std::printf("engine / bare time ratio:      %.2f\n", engineSeconds / bareSeconds);
    std::printf("WALK_SECONDS %.6f\n", engineSeconds);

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
    std::printf("cancel latency of SetFolders during a walk: median %.2f ms, max %.2f ms (20 tries)\n",
                Median(latencies) * 1000, *std::max_element(latencies.begin(), latencies.end()) * 1000);
    return 0;
}
