#pragma once

// What the tree benchmarks share: a shown window with a real tree-view
// control attached to a CFolderTreeCtrl, and the waits on its listings.
#include "tree/control/FolderTreeCtrl.h"

#include <windows.h>

#include <commctrl.h>

struct BenchWindow {
    HWND frame = nullptr;
    CFolderTreeCtrl tree;

    BenchWindow()
    {
        frame = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 500, nullptr,
                                nullptr, nullptr, nullptr);
        HWND control = CreateWindowExW(0, WC_TREEVIEWW, L"", kFolderTreeStyle, 0, 0, 380, 460, frame, nullptr, nullptr,
                                       nullptr);
        tree.SubclassWindow(control);
    }
    ~BenchWindow() { DestroyWindow(frame); }
};

inline HTREEITEM FindChild(CFolderTreeCtrl& tree, HTREEITEM parent, const wchar_t* text)
{
    for (HTREEITEM child : tree.Selection().Items().Children(parent)) {
        if (tree.Selection().Items().Text(child) == text)
            return child;
    }
    return nullptr;
}

// Runs the window's messages until the item's listing is in.
// Waits as a message loop waits: input already queued wakes it at once.
inline void WaitUntilListed(CFolderTreeCtrl& tree, HTREEITEM item)
{
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!tree.IsListing(item))
            return;
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}


// The window's tree with one drive, listed and open; the drive's folder of
// this name, or null.
inline HTREEITEM OpenDriveFolder(BenchWindow& window, const wchar_t* drive, const wchar_t* name)
{
    CFolderTreeCtrl& tree = window.tree;
    tree.InitImageList();
    tree.InsertDrives(1u << (drive[0] - L'A'));
    HTREEITEM driveItem = tree.Selection().Items().Children(TVI_ROOT).front();
    WaitUntilListed(tree, driveItem);
    tree.Expand(driveItem, TVE_EXPAND);
    UpdateWindow(window.frame);
    return FindChild(tree, driveItem, name);
}
