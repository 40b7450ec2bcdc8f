// Times Copy Sizes of a folder with 300,000 measured folders below it (a
// store filled as a walk fills it), in the view's order with the sort on
// and off, and putting the text on the clipboard, against the store's own
// walk of the same folders with nothing written, all in this run.
#include "bench/BenchTiming.h"
#include "framework/Clipboard.h"
#include "status/SelectionReport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTops = 60;
constexpr int kMiddles = 100;
constexpr int kLeaves = 50;

void Nothing(std::wstring_view, const FolderFigures&, const FolderFigures*, void* context)
{
    ++*static_cast<size_t*>(context);
}

} // namespace

int wmain()
{
    const std::atomic<bool> goOn{false};
    FolderStore store;
    const std::wstring root = L"B:\\root\\";
    const std::vector<std::wstring> topmost{root};
    store.KeepOnlyBelow(topmost);
    uint64_t seed = 1;
    auto next = [&] { return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 40; };
    uint64_t total = 0;
    for (int top = 0; top < kTops; ++top) {
        const std::wstring topPath = root + L"top" + std::to_wstring(top) + L"\\";
        uint64_t topBytes = 0;
        for (int middle = 0; middle < kMiddles; ++middle) {
            const std::wstring middlePath = topPath + L"middle" + std::to_wstring(middle) + L"\\";
            uint64_t middleBytes = 0;
            for (int leaf = 0; leaf < kLeaves; ++leaf) {
                const uint64_t bytes = next();
                middleBytes += bytes;
                store.Keep(middlePath + L"leaf" + std::to_wstring(leaf) + L"\\", FolderFigures{bytes, 3, 0}, goOn);
            }
            topBytes += middleBytes;
            store.Keep(middlePath, FolderFigures{middleBytes, kLeaves * 3, kLeaves}, goOn);
        }
        total += topBytes;
        store.Keep(topPath, FolderFigures{topBytes, kMiddles * kLeaves * 3, kMiddles * (kLeaves + 1)}, goOn);
    }
    store.Keep(root, FolderFigures{total, kTops * kMiddles * kLeaves * 3, kTops * kMiddles * (kLeaves + 1) + kTops},
               goOn);

    size_t visited = 0;
    double start = Now();
    store.VisitBelow(root, Nothing, &visited);
    const double walk = Now() - start;

    // The tree shows the root's children, listed; below them it shows none.
    ChildrenOrder shown;
    shown.listed = [&](std::wstring_view folder) {
        std::vector<std::wstring> names;
        if (folder == root) {
            for (int top = kTops; top-- > 0;)
                names.push_back(L"top" + std::to_wstring(top));
        }
        return names;
    };
    start = Now();
    const std::wstring listed = SizesCopyText(store, CString(root.c_str()), shown);
    const double asListed = Now() - start;
    shown.bySize = true;
    start = Now();
    const std::wstring sorted = SizesCopyText(store, CString(root.c_str()), shown);
    const double bySize = Now() - start;
    start = Now();
    const bool put = CopyTextToClipboard(nullptr, sorted);
    const double clipboard = Now() - start;

    std::printf("Copy Sizes of %zu folders (%zu characters): %.2f s in listing order, %.2f s sorted by size, %.2f s "
                "onto the clipboard (%s); %.2f s in all sorted (goal: 3 s at most); the store's walk alone: %.3f s; "
                "sorted copy / walk: %.1fx\n",
                visited, sorted.size(), asListed, bySize, clipboard, put ? "put" : "NOT put", bySize + clipboard,
                walk, walk > 0 ? bySize / walk : 0.0);
    return listed.size() == sorted.size() ? 0 : 1;
}
