// After a change in one folder of a big tree ticked whole (its deepest
// folder on the first branch, as a watch would tell it), the run that
// follows: how many folders it lists and how long it takes, against a full
// walk of the tree in this run.
#include "bench/BenchTiming.h"
#include "size/engine/SizeEngine.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<size_t> g_listed{0};

void CountListing(const std::wstring&, void*)
{
    ++g_listed;
}

// The first subfolder of each level, down to a folder without any: the
// folder the change is made in.
std::wstring DeepestFirst(std::wstring folder)
{
    for (;;) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return folder;
        std::wstring next;
        do {
            const std::wstring name = entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && name != L"." && name != L"..")
                next = folder + name + L"\\";
        } while (next.empty() && FindNextFileW(search, &entry));
        FindClose(search);
        if (next.empty())
            return folder;
        folder = next;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::printf("usage: change_bench FOLDER\\\\\n");
        return 2;
    }
    const CString tree(argv[1]);
    CSizeEngine engine(SizeEngineOptions{.walkHook = WalkHook{&CountListing, nullptr}, .useTables = false});
    double start = Now();
    engine.SetFolders({tree});
    engine.WaitForWorker(INFINITE);
    const double full = Now() - start;
    const size_t fullListed = g_listed.exchange(0);
    const uint64_t total = engine.GetTotal();

    const std::wstring changed = DeepestFirst(argv[1]);
    DiskChanges changes;
    changes.entries.push_back(DiskChanges::Entry{changed + L"written.bin", false, {}});
    start = Now();
    engine.ForgetChanges(changes);
    engine.SetFolders({tree});
    engine.WaitForWorker(INFINITE);
    const double after = Now() - start;
    const size_t afterListed = g_listed.exchange(0);
    std::printf("a change in %ls: the run after it listed %zu folders of the full walk's %zu (%.3f %%, goal: 1 %% at "
                "most) in %.4f s against the full walk's %.2f s (%.4fx, goal: 0.1 at most); total %s\n",
                changed.c_str(), afterListed, fullListed,
                fullListed ? 100.0 * static_cast<double>(afterListed) / static_cast<double>(fullListed) : 0.0, after,
                full, full > 0 ? after / full : 0.0, engine.GetTotal() == total ? "the same" : "CHANGED");
    return 0;
}
