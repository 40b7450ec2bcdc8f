// Times a press (PopulateChildren) on a folder of many subfolders and on one
// of many files, against a bare listing of the same folder and against that
// listing plus one probe listing of each subfolder, all in this run.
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

// Lists the folder; with probes, also lists each subfolder up to its first
// entry that is a folder, as the children flags need.
size_t Listing(const std::wstring& folder, bool probe)
{
    size_t entries = 0;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        ++entries;
        std::wstring name = entry.cFileName;
        if (!probe || !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..")
            continue;
        WIN32_FIND_DATAW inner;
        HANDLE probeSearch = FindFirstFileW((folder + name + L"\\*").c_str(), &inner);
        if (probeSearch != INVALID_HANDLE_VALUE)
            FindClose(probeSearch);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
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
        HWND control = CreateWindowExW(0, WC_TREEVIEWW, L"", 0x50910927, 0, 0, 380, 460, frame, nullptr, nullptr,
                                       nullptr);
        tree.SubclassWindow(control);
    }
    ~Window() { DestroyWindow(frame); }
};

HTREEITEM FindChild(CFolderTreeCtrl& tree, HTREEITEM parent, const wchar_t* text)
{
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child)) {
        if (tree.GetItemText(child) == text)
            return child;
    }
    return nullptr;
}

void BenchFolder(const wchar_t* drive, const wchar_t* name)
{
    std::wstring folder = std::wstring(drive) + name + L"\\";
    constexpr int kRounds = 3;
    std::vector<double> bare, probed, first, second;
    size_t entries = 0;
    for (int round = 0; round < kRounds; ++round) {
        double start = Now();
        entries = Listing(folder, false);
        bare.push_back(Now() - start);
        start = Now();
        Listing(folder, true);
        probed.push_back(Now() - start);

        Window window;
        window.tree.InitImageList();
        window.tree.InsertDrive(drive);
        HTREEITEM driveItem = window.tree.GetChildItem(TVI_ROOT);
        HTREEITEM item = FindChild(window.tree, driveItem, name);
        start = Now();
        window.tree.PopulateChildren(item);
        first.push_back(Now() - start);
        start = Now();
        window.tree.PopulateChildren(item);
        second.push_back(Now() - start);
    }
    double b = Median(bare), p = Median(probed), f = Median(first), s = Median(second);
    std::printf("%ls (%zu entries): bare listing %.3f s, listing + probes %.3f s\n", folder.c_str(), entries, b, p);
    std::printf("  first press %.3f s: %.2fx listing + probes, %.2fx bare listing\n", f, f / p, f / b);
    std::printf("  second press %.3f s: %.2fx bare listing\n", s, s / b);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const wchar_t* drive = argc > 1 ? argv[1] : L"W:\\";
    BenchFolder(drive, L"subfolders");
    BenchFolder(drive, L"files");
    return 0;
}
