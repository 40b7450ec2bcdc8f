// Times a paint of the tree's rows in view (some 40) with W:\paint's 2,000
// subfolders ticked and measured, every row showing its size in the column
// and its share bar, against the same paint with no sizes asked, both in
// this run.
#include "bench/BenchTiming.h"
#include "bench/MeasuredBenchWindow.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kPaints = 60;

double MedianPaintMs(CFolderTreeCtrl& tree)
{
    std::vector<double> times;
    for (int paint = 0; paint <= kPaints; ++paint) {
        const double start = Now();
        RedrawWindow(tree.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        if (paint)
            times.push_back((Now() - start) * 1000);
    }
    return Median(times);
}

} // namespace

int wmain()
{
    MeasuredBenchWindow window;
    SelectionStatus& status = window.status;
    HTREEITEM folder = OpenDriveFolder(window, L"W:", L"paint");
    if (!folder) {
        std::printf("W:\\paint is missing\n");
        return 1;
    }
    window.tree.Expand(folder, TVE_EXPAND);
    WaitUntilListed(window.tree, folder);
    window.tree.Expand(folder, TVE_EXPAND);
    window.tree.ApplySelectionChange(folder, true);
    status.Session().Engine().WaitForWorker(INFINITE);
    const size_t measured = status.Session().Engine().Store().Count();
    window.tree.SelectSetFirstVisible(window.tree.GetChildItem(folder));
    const UINT rows = window.tree.GetVisibleCount();

    const double withSizes = MedianPaintMs(window.tree);
    const auto sizes = window.tree.sizesOfFolders;
    window.tree.sizesOfFolders = nullptr;
    const double without = MedianPaintMs(window.tree);
    window.tree.sizesOfFolders = sizes;
    std::printf("paint of %u rows, %zu folders ticked and measured: %.3f ms with every row's size, share bar and the column (goal: 2 ms at "
                "most), %.3f ms with none asked, %.2fx\n",
                rows, measured, withSizes, without, without > 0 ? withSizes / without : 0.0);
    return 0;
}
