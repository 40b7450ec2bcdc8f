#pragma once

// A tall bench window whose tree's selection is measured and shown as the
// main dialog measures it: some 40 rows in view.
#include "app/SelectionStatus.h"
#include "bench/BenchWindow.h"

struct MeasuredBenchWindow : BenchWindow {
    // Made after the window and gone before it, as in the dialog.
    SelectionStatus status;

    MeasuredBenchWindow()
    {
        SetWindowPos(frame, nullptr, 0, 0, 400, 700, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(tree.GetSafeHwnd(), nullptr, 0, 0, 380, 660, SWP_NOMOVE | SWP_NOZORDER);
        status.Attach(frame, nullptr);
        status.Follow(tree);
    }
};
