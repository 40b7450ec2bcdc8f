// Times Sort by Size on a folder of 10,000 measured subfolders (W:\sort),
// open in the tree: the time the window is held by turning the sort on
// (every row moves), by turning it off, and by a refresh that moves nothing,
// against the repaint each of them ends with and the control's own collapse
// and expand of the same folder, all in this run.
#include "bench/BenchTiming.h"
#include "bench/MeasuredBenchWindow.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 7;

// Milliseconds the window is held: the call and the paint it leaves.
double HeldMs(CFolderTreeCtrl& tree, const std::function<void()>& step)
{
    const double start = Now();
    step();
    UpdateWindow(tree.GetSafeHwnd());
    return (Now() - start) * 1000;
}

} // namespace

int wmain()
{
    MeasuredBenchWindow window;
    SelectionStatus& status = window.status;
    CFolderTreeCtrl& tree = window.tree;
    HTREEITEM folder = OpenDriveFolder(window, L"W:", L"sort");
    if (!folder) {
        std::printf("W:\\sort is missing\n");
        return 1;
    }
    // Listed whatever its first probe told of it.
    tree.PopulateChildren(folder);
    WaitUntilListed(tree, folder);
    tree.Expand(folder, TVE_EXPAND);
    tree.ApplySelectionChange(folder, true);
    status.Session().Engine().WaitForWorker(INFINITE);
    const size_t children = tree.Selection().Items().Children(folder).size();
    if (children == 0) {
        std::printf("W:\\sort shows no subfolders\n");
        return 1;
    }
    tree.SelectItem(tree.Selection().Items().Children(folder)[children / 2]);
    UpdateWindow(tree.GetSafeHwnd());

    std::vector<double> on, off, still, relaid, repainted;
    for (int round = 0; round < kRounds; ++round) {
        on.push_back(HeldMs(tree, [&] { tree.SetSortBySize(true); }));
        still.push_back(HeldMs(tree, [&] { tree.SendMessage(WM_APP_SIZES_CHANGED, 0, 0); }));
        off.push_back(HeldMs(tree, [&] { tree.SetSortBySize(false); }));
        repainted.push_back(HeldMs(tree, [&] { InvalidateRect(tree.GetSafeHwnd(), nullptr, TRUE); }));
        relaid.push_back(HeldMs(tree, [&] {
            tree.Expand(folder, TVE_COLLAPSE);
            tree.Expand(folder, TVE_EXPAND);
        }));
    }
    const double baseline = Median(relaid);
    std::printf("sort of %zu measured children: %.1f ms to sort them (goal: 50 ms at most), %.1f ms back to the "
                "listing order, %.2f ms for a refresh that moves nothing, %.2f ms for the repaint alone that each of "
                "them ends with; the control's collapse and expand of the folder: %.1f ms; sort / collapse and "
                "expand: %.2fx\n",
                children, Median(on), Median(off), Median(still), Median(repainted), baseline,
                baseline > 0 ? Median(on) / baseline : 0.0);
    return 0;
}
