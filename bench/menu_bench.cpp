// Times a right press on a ticked folder until its context menu shows: on a
// folder of 10,000 ticked subfolders against one of 10, both measured in
// this run.
#include "bench/BenchTiming.h"
#include "bench/BenchWindow.h"
#include "tree/control/FolderTreeCtrl.h"

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

POINT LabelPoint(CFolderTreeCtrl& tree, HTREEITEM item)
{
    RECT label;
    tree.EnsureVisible(item);
    tree.GetItemRect(item, &label, true);
    return POINT{label.left + 4, (label.top + label.bottom) / 2};
}

// The menu's owner (the tree) hears WM_ENTERIDLE once the menu has shown
// and waits for the user; the menu is closed there. Heard through a window
// procedure put in front of the tree's own: a hook on every sent message
// would slow each of the tree's own calls under Wine.
double s_shownAt = 0;
WNDPROC s_treeProcedure = nullptr;
LRESULT CALLBACK WatchOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && s_shownAt == 0) {
        s_shownAt = Now();
        EndMenu();
    }
    return CallWindowProcW(s_treeProcedure, window, message, wParam, lParam);
}

// The entries of the menu last shown: the tree keeps it until the next.
size_t s_entries = 0;
LRESULT CALLBACK CountEntries(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITMENUPOPUP)
        s_entries = static_cast<size_t>(GetMenuItemCount(reinterpret_cast<HMENU>(wParam)));
    return WatchOwner(window, message, wParam, lParam);
}

struct MenuTiming {
    double seconds;
    size_t entries, ticked;
};

MenuTiming TimeMenu(const wchar_t* drive, const wchar_t* name)
{
    constexpr int kRounds = 5;
    std::vector<double> rounds;
    size_t ticked = 0;
    BenchWindow window;
    CFolderTreeCtrl& tree = window.tree;
    HTREEITEM item = OpenDriveFolder(window, drive, name);
    if (!item) {
        std::printf("no folder %ls on %ls\n", name, drive);
        return {};
    }
    tree.PopulateChildren(item);
    WaitUntilListed(tree, item);
    tree.SelectItem(item);
    tree.ApplySelectionChange(item, true);
    ticked = tree.Selection().CheckedDescendants(item).size();
    s_treeProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tree.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountEntries)));
    for (int round = 0; round < kRounds; ++round) {
        UpdateWindow(window.frame);
        const POINT point = LabelPoint(tree, item);
        s_shownAt = 0;
        const double start = Now();
        tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
        if (s_shownAt > 0)
            rounds.push_back(s_shownAt - start);
        WaitUntilListed(tree, item);
    }
    SetWindowLongPtrW(tree.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_treeProcedure));
    return {rounds.empty() ? 0 : Median(rounds), s_entries, ticked};
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const wchar_t* drive = argc > 1 ? argv[1] : L"W:\\";
    const MenuTiming few = TimeMenu(drive, L"menu10");
    const MenuTiming many = TimeMenu(drive, L"subfolders");
    std::printf("right press until the menu shows, %zu ticked below (the baseline): %.1f ms, %zu entries\n",
                few.ticked, few.seconds * 1000, few.entries);
    std::printf("the same with %zu ticked below: %.1f ms, %zu entries: %.2fx the baseline\n", many.ticked,
                many.seconds * 1000, many.entries, few.seconds > 0 ? many.seconds / few.seconds : 0.0);
    return 0;
}
