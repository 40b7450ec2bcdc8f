// Times a press (PopulateChildren) on a folder of many subfolders and on one
// of many files, against a bare listing of the same folder and against that
// listing plus what each new child needs (one traversal open and one probe
// listing); on the folder of subfolders also a press that collapses it, and a
// tick and an untick of it against one TVM_SETITEM per item of its subtree.
// All baselines are measured in the same run.
#include "framework/DirectoryListing.h"
#include "framework/FolderAccess.h"
#include "tree/FolderTreeCtrl.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Window {
    HWND frame = nullptr;
    CFolderTreeCtrl tree;

    Window()
    {
        frame = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 500, nullptr,
                                nullptr, nullptr, nullptr);
        HWND control = CreateWindowExW(0, WC_TREEVIEWW, L"", kFolderTreeStyle, 0, 0, 380, 460, frame, nullptr, nullptr,
                                       nullptr);
        tree.SubclassWindow(control);
    }
    ~Window() { DestroyWindow(frame); }
};

HTREEITEM FindChild(CFolderTreeCtrl& tree, HTREEITEM parent, const wchar_t* text)
{
    for (HTREEITEM child : tree.Selection().Items().Children(parent)) {
        if (tree.Selection().Items().Text(child) == text)
            return child;
    }
    return nullptr;
}

// A left press on the item's label, as the window manager sends it.
void PressLabel(CFolderTreeCtrl& tree, HTREEITEM item)
{
    RECT label;
    tree.GetItemRect(item, &label, true);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left + 4, (label.top + label.bottom) / 2));
}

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
    std::vector<double> bare, probed, first, second, collapse, tick, untick, floor;
    size_t entries = 0;
    for (int round = 0; round < kRounds; ++round) {
        double start = Now();
        entries = Listing(folder, false);
        bare.push_back(Now() - start);
        start = Now();
        Listing(folder, true);
        probed.push_back(Now() - start);

        Window window;
        CFolderTreeCtrl& tree = window.tree;
        tree.InitImageList();
        tree.InsertDrive(drive);
        HTREEITEM driveItem = tree.Selection().Items().Children(TVI_ROOT).front();
        tree.Expand(driveItem, TVE_EXPAND);
        HTREEITEM item = FindChild(tree, driveItem, name);
        start = Now();
        tree.PopulateChildren(item);
        first.push_back(Now() - start);
        start = Now();
        tree.PopulateChildren(item);
        second.push_back(Now() - start);
        if (!marks)
            continue;

        tree.Expand(item, TVE_EXPAND);
        UpdateWindow(window.frame);
        start = Now();
        PressLabel(tree, item);
        collapse.push_back(Now() - start);

        tree.SelectItem(item);
        start = Now();
        tree.SendMessage(WM_COMMAND, ID_SELECT_SUBTREE, 0);
        tick.push_back(Now() - start);
        start = Now();
        tree.SendMessage(WM_COMMAND, ID_DESELECT_SUBTREE, 0);
        untick.push_back(Now() - start);
        floor.push_back(SetItemFloor(tree, item));
    }
    double b = Median(bare), p = Median(probed), f = Median(first), s = Median(second);
    std::printf("%ls (%zu entries): bare listing %.3f s, listing + probes %.3f s\n", folder.c_str(), entries, b, p);
    std::printf("  first press %.3f s: %.2fx listing + probes, %.2fx bare listing\n", f, f / p, f / b);
    std::printf("  second press %.3f s: %.2fx bare listing\n", s, s / b);
    if (!marks)
        return;
    double c = Median(collapse), t = Median(tick), u = Median(untick), fl = Median(floor);
    std::printf("  press that collapses %.3f s: %.2fx bare listing\n", c, c / b);
    std::printf("  one TVM_SETITEM per item of the subtree %.3f s\n", fl);
    std::printf("  tick %.3f s: %.2fx that floor; untick %.3f s: %.2fx\n", t, t / fl, u, u / fl);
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
