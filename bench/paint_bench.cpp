// Times a paint of the tree's rows in view (some 40) with W:\paint's 2,000
// subfolders ticked and measured, under the header, the first 40 with names
// too long for their column (cut there), every row showing its size in the
// column and its share bar, against the same paint with no sizes asked,
// both in this run.
#include "bench/BenchTiming.h"
#include "bench/MeasuredBenchWindow.h"
#include "framework/HeaderCtrl.h"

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
    HWND header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS, 0, 0, 380, 20,
                                  window.frame, nullptr, nullptr, nullptr);
    const int headerHeight = HeaderLayoutHeight(header, 380);
    SetWindowPos(header, nullptr, 0, 0, 380, headerHeight, SWP_NOZORDER);
    SetWindowPos(window.tree.GetSafeHwnd(), nullptr, 0, headerHeight, 380, 460 - headerHeight, SWP_NOZORDER);
    window.tree.AttachHeader(header);
    HTREEITEM folder = OpenDriveFolder(window, L"W:", L"paint");
    if (!folder) {
        std::printf("W:\\paint is missing\n");
        return 1;
    }
    // A folder whose first probe could not tell opens only once listed.
    window.tree.PopulateChildren(folder);
    WaitUntilListed(window.tree, folder);
    window.tree.Expand(folder, TVE_EXPAND);
    window.tree.ApplySelectionChange(folder, true);
    status.Session().Engine().WaitForWorker(INFINITE);
    const size_t measured = status.Session().Engine().Store().Count();
    // From the first long name in listing order; the listing's order mixes
    // the long names with the others, so the cut rows are counted.
    HTREEITEM first = window.tree.GetChildItem(folder);
    for (HTREEITEM child = first; child; child = window.tree.GetNextSiblingItem(child)) {
        if (window.tree.Selection().Items().Text(child).GetLength() > 40) {
            first = child;
            break;
        }
    }
    window.tree.SelectSetFirstVisible(first);
    const UINT rows = window.tree.GetVisibleCount();
    UINT longRows = 0;
    HTREEITEM row = first;
    for (UINT at = 0; row && at < rows; ++at, row = window.tree.GetNextVisibleItem(row))
        longRows += window.tree.Selection().Items().Text(row).GetLength() > 40 ? 1 : 0;

    const double withSizes = MedianPaintMs(window.tree);
    const auto sizes = window.tree.sizesOfFolders;
    window.tree.sizesOfFolders = nullptr;
    const double without = MedianPaintMs(window.tree);
    window.tree.sizesOfFolders = sizes;
    std::printf("paint of %u rows under the header, %u of them with names too long for the column, %zu folders ticked and "
                "measured: %.3f ms with every row's size, share bar and the column, %.3f ms with none asked, %.2fx (goal: "
                "1.1x at most)\n",
                rows, longRows, measured, withSizes, without, without > 0 ? withSizes / without : 0.0);
    return 0;
}
