// The one store of figures at the size of a whole drive: a made-up tree of
// 1,000,000 and then 4,000,000 folders (ten levels of folders named as a
// walk meets them), each kept after the folders below it, as a walk keeps
// them, then every one looked up again. Prints the bytes each folder costs
// beside its name and with it, and the time per keep and per lookup, as
// ratios to a map of full paths (the former store's form), timed in the same
// run for the first size.
#include "bench/BenchTiming.h"
#include "size/walk/FolderStore.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const std::atomic<bool> kGoOn{false};

// Folder names as drives have them: "folder" and a number, some longer.
std::wstring NameOf(size_t index)
{
    return (index % 7 == 0 ? L"Program Data " : L"f") + std::to_wstring(index);
}

// Post-order paths of a tree of fanout 4 below C:\bench\ down to count
// folders, visited as a callback so that no list of paths is held.
template <typename Visit>
void ForEachFolder(size_t count, Visit&& visit)
{
    struct Level {
        std::wstring path;
        size_t child = 0;
    };
    std::vector<Level> open{Level{L"C:\\bench\\"}};
    size_t made = 1;
    size_t serial = 0;
    while (!open.empty()) {
        Level& top = open.back();
        if (top.child < 4 && made < count && open.size() < 12) {
            ++top.child;
            ++made;
            open.push_back(Level{top.path + NameOf(serial++) + L"\\"});
            continue;
        }
        visit(open.back().path);
        open.pop_back();
    }
}

struct Timing {
    double keepNs = 0;
    double findNs = 0;
    size_t folders = 0;
    size_t nameCharacters = 0;
    size_t bytesBeside = 0;
};

Timing TimeStore(size_t count)
{
    Timing timing;
    FolderStore store;
    const std::vector<std::wstring> topmost{L"C:\\bench\\"};
    store.KeepOnlyBelow(topmost);
    uint64_t bytes = 0;
    double start = Now();
    ForEachFolder(count, [&](const std::wstring& path) {
        store.Keep(path, FolderFigures{++bytes, 1, 1}, kGoOn);
        ++timing.folders;
    });
    timing.keepNs = (Now() - start) * 1e9 / static_cast<double>(timing.folders);
    size_t found = 0;
    start = Now();
    ForEachFolder(count, [&](const std::wstring& path) {
        FolderFigures figures;
        found += store.Find(path, figures);
    });
    timing.findNs = (Now() - start) * 1e9 / static_cast<double>(timing.folders);
    if (found != timing.folders || store.Count() != timing.folders)
        std::printf("the store lost folders: %zu found, %zu kept of %zu\n", found, store.Count(), timing.folders);
    ForEachFolder(count, [&](const std::wstring& path) {
        timing.nameCharacters += path.size() - path.find_last_of(L'\\', path.size() - 2);
    });
    timing.bytesBeside = store.BytesBesideNames();
    return timing;
}

Timing TimeMapOfPaths(size_t count)
{
    Timing timing;
    std::unordered_map<std::wstring, FolderFigures> map;
    uint64_t bytes = 0;
    double start = Now();
    ForEachFolder(count, [&](const std::wstring& path) {
        map[path] = FolderFigures{++bytes, 1, 1};
        ++timing.folders;
    });
    timing.keepNs = (Now() - start) * 1e9 / static_cast<double>(timing.folders);
    size_t found = 0;
    start = Now();
    ForEachFolder(count, [&](const std::wstring& path) { found += map.count(path); });
    timing.findNs = (Now() - start) * 1e9 / static_cast<double>(timing.folders);
    return timing;
}

} // namespace

int wmain()
{
    const Timing paths = TimeMapOfPaths(1000000);
    std::printf("map of full paths, 1,000,000 folders: %.0f ns a keep, %.0f ns a lookup (baseline)\n", paths.keepNs,
                paths.findNs);
    for (size_t count : {size_t{1000000}, size_t{4000000}}) {
        const Timing store = TimeStore(count);
        const double beside = static_cast<double>(store.bytesBeside) / static_cast<double>(store.folders);
        const double names = 2.0 * static_cast<double>(store.nameCharacters) / static_cast<double>(store.folders);
        std::printf("store, %zu folders: %.1f bytes a folder beside its name (goal: 40 at most), %.1f with it; "
                    "%.0f ns a keep (%.2fx the map's), %.0f ns a lookup (%.2fx)\n",
                    store.folders, beside, beside + names, store.keepNs, store.keepNs / paths.keepNs, store.findNs,
                    store.findNs / paths.findNs);
    }
    return 0;
}
