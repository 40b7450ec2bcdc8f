#pragma once

#include "framework/Static.h"
#include "tests/support/TempTree.h"
#include "tests/tree/control/TreeWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What users of the tree expect beyond a tick: a line that says the figure
// is not final yet, F5 to see the disk as it is now, and folders named on
// the command line ticked at start. On a real control over P:, a fixed work
// drive of the drives prefix, and M:\Big, 10,000 folders of a one-byte file
// each (made by the test harness), which takes well over a second to walk.
template <class Window>
class UserFeaturesFixture : public testing::Test {
public:
    void SetUp() override
    {
        for (const wchar_t* folder : {L"alpha", L"alpha\\inner", L"alpha\\other", L"beta", L"gamma"})
            work.Folder(folder);
        work.File(L"alpha\\a.bin", 1000);
        work.File(L"beta\\b.bin", 24);
        HWND status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 5, 450, 370, 20, window.Frame(),
                                      nullptr, nullptr, nullptr);
        statusCtrl.SubclassWindow(status);
        if constexpr (requires { window.ShowStatusIn(&statusCtrl); })
            window.ShowStatusIn(&statusCtrl);
        name = window.OpenDriveP(work.Root());
        ASSERT_NE(Item(nullptr), nullptr);
        ListNow(tree, Item(nullptr));
    }

    HTREEITEM Item(const wchar_t* below)
    {
        return below ? window.Find({L"P:", name.c_str(), below}) : window.Find({L"P:", name.c_str()});
    }

    std::wstring StatusText()
    {
        wchar_t text[256] = {};
        GetWindowTextW(statusCtrl.GetSafeHwnd(), text, 256);
        return text;
    }

    // Waits for the run and for the worker's word that it finished; the
    // status line is not refreshed by the test.
    void FinishRun()
    {
        ASSERT_TRUE(window.SizeEngine().WaitForWorker(60000));
        PumpMessages();
    }

    // F5's listings come through their messages, later on a loaded
    // machine; the run they start is waited for then.
    void PressF5()
    {
        tree.SendMessage(WM_KEYDOWN, VK_F5, 0);
        EXPECT_TRUE(PumpUntil([&] { return !tree.HasPendingListings(); })) << "F5's listings never all arrived";
        FinishRun();
    }

    // Ticks the folders as the command line does and runs the window's
    // messages until every name is resolved; returns the missing ones.
    // afterCall runs as soon as TickFolders has returned.
    std::vector<CString> TickAndResolve(const std::vector<CString>& arguments,
                                        const std::function<void()>& afterCall = {})
    {
        bool told = false;
        std::vector<CString> missing;
        tree.TickFolders(arguments, [&](const std::vector<CString>& names) {
            told = true;
            missing = names;
        });
        if (afterCall)
            afterCall();
        for (const DWORD start = GetTickCount(); !told && GetTickCount() - start < 20000;) {
            Sleep(5);
            PumpMessages();
        }
        EXPECT_TRUE(told) << "the names were never all resolved";
        return missing;
    }

    std::vector<std::wstring> Selected()
    {
        std::vector<std::wstring> paths;
        for (const CString& path : window.SelectedPaths())
            paths.emplace_back(path.GetString());
        return paths;
    }

    TempTree neighbour{L"P:\\"};
    TempTree work{L"P:\\"};
    Window window;
    CFolderTreeCtrl& tree = window.Tree();
    CStatic statusCtrl;
    std::wstring name;
};
