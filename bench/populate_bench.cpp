// Times a press on a folder of many subfolders and on one of many files,
// until all its children are shown, against a bare listing of the same
// folder and against that listing plus what each new child needed when the
// window listed it itself (one traversal open and one probe listing); during
// the first press another thread sends the window a message every 10 ms and
// the longest wait for an answer is the window's longest stall. On the
// folder of subfolders also a second press, a press that collapses it, and
// presses on its box that tick and untick it while the walk the tick started
// runs, against the same baseline and against one TVM_SETITEM per item of
// its subtree. All baselines are measured in the same run.
#include "bench/BenchTiming.h"
#include "bench/BenchWindow.h"
#include "framework/DirectoryListing.h"
#include "framework/FolderAccess.h"
#include "framework/UniqueHandle.h"
#include "tree/control/FolderTreeCtrl.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {


// Lists the folder; with probes, also opens each subfolder for traversal and
// lists it up to its first subfolder, as a new child's item needs.
size_t Listing(const std::wstring& folder, bool probe)
{
    size_t entries = 0;
    DirectoryListing listing(folder);
    while (const WIN32_FIND_DATAW* entry = listing.Next()) {
        ++entries;
        if (!probe || !(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        std::wstring child = folder + entry->cFileName;
        CanOpenAsCurrentDirectory(child.c_str());
        DirectoryListing inner(child);
        while (const WIN32_FIND_DATAW* grandchild = inner.Next()) {
            if (grandchild->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                break;
        }
    }
    return entries;
}


// A left press on the item's label or on its box, as the window manager
// sends it.
void PressLabel(CFolderTreeCtrl& tree, HTREEITEM item)
{
    RECT label;
    tree.GetItemRect(item, &label, true);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left + 4, (label.top + label.bottom) / 2));
}

void PressBox(CFolderTreeCtrl& tree, HTREEITEM item)
{
    RECT label;
    tree.GetItemRect(item, &label, true);
    const int y = (label.top + label.bottom) / 2;
    for (int x = 0; x < label.left; ++x) {
        UINT flags = 0;
        if (tree.HitTest(POINT{x, y}, &flags) == item && (flags & TVHT_ONITEMSTATEICON)) {
            tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 2, y));
            return;
        }
    }
    std::printf("no box found for the item\n");
}

void PumpFor(double seconds)
{
    const double end = Now() + seconds;
    while (Now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Sends the window a message every 10 ms from its own thread and keeps the
// longest time an answer took.
class StallMeter {
public:
    explicit StallMeter(HWND window) : m_window(window)
    {
        m_thread.reset(CreateThread(nullptr, 0, &StallMeter::Main, this, 0, nullptr));
        // Its own wait for the processor is not the window's stall.
        SetThreadPriority(m_thread.get(), THREAD_PRIORITY_TIME_CRITICAL);
    }
    ~StallMeter()
    {
        m_stop = true;
        while (WaitForSingleObject(m_thread.get(), 10) == WAIT_TIMEOUT) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    }
    double Longest() const { return m_longest; }

private:
    static DWORD WINAPI Main(LPVOID meter)
    {
        auto* self = static_cast<StallMeter*>(meter);
        while (!self->m_stop) {
            double start = Now();
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(self->m_window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
            self->m_longest = std::max(self->m_longest.load(), Now() - start);
            Sleep(10);
        }
        return 0;
    }

    HWND m_window;
    UniqueKernelHandle m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longest{0};
};

// The floor for marking a subtree: one TVM_SETITEM per item, nothing else.
double SetItemFloor(CFolderTreeCtrl& tree, HTREEITEM item)
{
    double start = Now();
    std::vector<HTREEITEM> pending{item};
    while (!pending.empty()) {
        HTREEITEM next = pending.back();
        pending.pop_back();
        tree.SetItemState(next, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
        const auto& children = tree.Selection().Items().Children(next);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return Now() - start;
}

void BenchFolder(const wchar_t* drive, const wchar_t* name, bool marks)
{
    std::wstring folder = std::wstring(drive) + name + L"\\";
    constexpr int kRounds = 3;
    std::vector<double> bare, probed, first, pressOnly, stall, meterFloor, second, collapse, tick, untick, floor;
    size_t entries = 0;
    for (int round = 0; round < kRounds; ++round) {
        double start = Now();
        entries = Listing(folder, false);
        bare.push_back(Now() - start);
        start = Now();
        Listing(folder, true);
        probed.push_back(Now() - start);

        BenchWindow window;
        CFolderTreeCtrl& tree = window.tree;
        HTREEITEM item = OpenDriveFolder(window, drive, name);
        {
            // What the meter reads for a window that is busy exactly 100 ms.
            StallMeter meter(tree.GetSafeHwnd());
            PumpFor(0.1);
            Sleep(100);
            PumpFor(0.2);
            meterFloor.push_back(meter.Longest());
        }
        {
            StallMeter meter(tree.GetSafeHwnd());
            PumpFor(0.05);
            start = Now();
            PressLabel(tree, item);
            pressOnly.push_back(Now() - start);
            WaitUntilListed(tree, item);
            UpdateWindow(window.frame);
            first.push_back(Now() - start);
            PumpFor(0.05);
            stall.push_back(meter.Longest());
        }
        // The press opened the folder; a second press on it lists it again
        // and closes it.
        start = Now();
        tree.PopulateChildren(item);
        WaitUntilListed(tree, item);
        second.push_back(Now() - start);
        if (!marks)
            continue;

        UpdateWindow(window.frame);
        start = Now();
        PressLabel(tree, item);
        WaitUntilListed(tree, item);
        collapse.push_back(Now() - start);

        tree.Expand(item, TVE_EXPAND);
        UpdateWindow(window.frame);
        start = Now();
        PressBox(tree, item);
        WaitUntilListed(tree, item);
        tick.push_back(Now() - start);
        start = Now();
        PressBox(tree, item);
        WaitUntilListed(tree, item);
        untick.push_back(Now() - start);
        floor.push_back(SetItemFloor(tree, item));
    }
    double b = Median(bare), p = Median(probed), f = Median(first), s = Median(second);
    std::printf("%ls (%zu entries): bare listing %.3f s, listing + a traversal open and a probe listing per child "
                "(the baseline) %.3f s\n",
                folder.c_str(), entries, b, p);
    std::printf("  first press, until all children are shown %.3f s: %.2fx the baseline, %.2fx bare listing\n", f,
                f / p, f / b);
    std::printf("  longest stall of the window during it: %.0f ms (the press itself returned after %.0f ms; a window "
                "busy 100 ms reads %.0f ms on this meter)\n",
                Median(stall) * 1000, Median(pressOnly) * 1000, Median(meterFloor) * 1000);
    std::printf("  second press %.3f s: %.2fx bare listing\n", s, s / b);
    if (!marks)
        return;
    double c = Median(collapse), t = Median(tick), u = Median(untick), fl = Median(floor);
    std::printf("  press that collapses %.3f s: %.2fx bare listing\n", c, c / b);
    std::printf("  one TVM_SETITEM per item of the subtree %.3f s\n", fl);
    std::printf("  tick %.3f s: %.2fx the baseline, %.2fx that floor; untick %.3f s: %.2fx the baseline, %.2fx that "
                "floor\n",
                t, t / p, t / fl, u, u / p, u / fl);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const wchar_t* drive = argc > 1 ? argv[1] : L"W:\\";
    BenchFolder(drive, L"subfolders", true);
    BenchFolder(drive, L"files", false);
    return 0;
}
