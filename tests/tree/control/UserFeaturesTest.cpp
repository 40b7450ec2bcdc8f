#include "tests/tree/control/TreeWindow.h"

#include "tests/support/TempTree.h"
#include "tests/support/WalkGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What users of the tree expect beyond a tick: a line that says the figure
// is not final yet, F5 to see the disk as it is now, and folders named on
// the command line ticked at start. On a real control over P:, a fixed work
// drive of the drives prefix, and M:\Big, 10,000 folders of a one-byte file
// each (made by the test harness), which takes well over a second to walk.
namespace {

class UserFeaturesTest : public testing::Test {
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
        window.ShowStatusIn(&statusCtrl);
        name = window.OpenDriveP(work.Root());
        ASSERT_NE(Item(nullptr), nullptr);
        tree.PopulateChildren(Item(nullptr));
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

    void PressF5()
    {
        tree.SendMessage(WM_KEYDOWN, VK_F5, 0);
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
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    CStatic statusCtrl;
    std::wstring name;
};

// A long walk's line says "counting…" from the first figure it shows,
// brought by the tree's own timer once the brief hold-back after the tick is
// over, with no refresh of the dialog's; the final line comes when it ends.
TEST_F(UserFeaturesTest, ALongWalkSaysCountingFromItsFirstFigureAndTheFinalLineComesWhenItEnds)
{
    HTREEITEM big = window.Find({L"M: [System]", L"Big"});
    ASSERT_NE(big, nullptr) << "the harness's M:\\Big is missing";
    const std::wstring before = StatusText();
    const DWORD ticked = GetTickCount();
    tree.ApplySelectionChange(big, true);
    if (GetTickCount() - ticked < kStatusHoldBackMs) {
        EXPECT_EQ(StatusText(), before) << "the line did not hold back right after the tick";
    }
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kStatusHoldBackMs + 200;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    ASSERT_FALSE(window.SizeEngine().IsFinished()) << "M:\\Big was walked too fast to show the word";
    const std::wstring counting = StatusText();
    EXPECT_EQ(counting.substr(0, 23), L"1 selected folder(s)   ");
    ASSERT_GE(counting.size(), 12u);
    EXPECT_EQ(counting.substr(counting.size() - 12), L"   counting\u2026") << testing::PrintToString(counting);

    FinishRun();
    EXPECT_EQ(StatusText(), L"1 selected folder(s)   9.77 KB") << "the final line without a timer";
}

TEST_F(UserFeaturesTest, AQuickWalkNeverSaysCounting)
{
    tree.ApplySelectionChange(Item(L"alpha"), true);
    FinishRun();
    Sleep(kStatusTimerPeriodMs + 100);
    window.Status().Update();
    EXPECT_EQ(StatusText(), L"1 selected folder(s)   0.98 KB");
}

TEST_F(UserFeaturesTest, F5CountsAFileAddedBelowATickedFolder)
{
    tree.ApplySelectionChange(Item(L"alpha"), true);
    FinishRun();
    work.File(L"alpha\\inner\\new.bin", 1048576);
    // The cached size stands until F5.
    tree.ApplySelectionChange(Item(L"beta"), true);
    FinishRun();
    EXPECT_EQ(window.SizeEngine().GetTotal(), 1024u);
    PressF5();
    EXPECT_EQ(window.SizeEngine().GetTotal(), 1024u + 1048576u);
    EXPECT_EQ(StatusText(), L"2 selected folder(s)   1.00 MB");
}

TEST_F(UserFeaturesTest, F5RemovesAVanishedFolderWithItsSubtreeAndFixesTheMarks)
{
    // More than a window of open items below the work folder, so that the
    // control never scrolls back to stay full as items go (other tests add
    // and remove folders on P: meanwhile): where the view stays is F5's.
    for (int pad = 0; pad < 40; ++pad)
        work.Folder(L"beta\\pad" + std::to_wstring(pad));
    HTREEITEM folder = Item(nullptr);
    tree.PopulateChildren(folder);
    tree.Expand(folder, TVE_EXPAND);
    HTREEITEM alpha = Item(L"alpha");
    tree.PopulateChildren(alpha);
    tree.Expand(alpha, TVE_EXPAND);
    tree.PopulateChildren(Item(L"beta"));
    tree.Expand(Item(L"beta"), TVE_EXPAND);
    tree.ApplySelectionChange(alpha, true);
    tree.ApplySelectionChange(Item(L"beta"), true);
    tree.SelectItem(alpha);
    FinishRun();
    ASSERT_FALSE(tree.IsChecked(folder));
    ASSERT_EQ(Selected().size(), 2u);

    // Scrolled so that the work folder is the first item shown.
    tree.SelectSetFirstVisible(folder);
    const HTREEITEM firstVisible = tree.GetFirstVisibleItem();
    RemoveTree(work.Path(L"gamma\\"));
    RemoveTree(work.Path(L"alpha\\inner\\"));
    work.Folder(L"delta");
    PressF5();

    EXPECT_EQ(Item(L"gamma"), nullptr);
    EXPECT_EQ(window.Find({L"P:", name.c_str(), L"alpha", L"inner"}), nullptr);
    // The new folder came in unticked under an unticked folder, so the
    // folder stays unticked; its ticked children stay selected.
    HTREEITEM delta = Item(L"delta");
    ASSERT_NE(delta, nullptr);
    EXPECT_FALSE(tree.IsChecked(delta));
    EXPECT_FALSE(tree.IsChecked(folder));
    EXPECT_TRUE(tree.IsBold(folder));
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{work.Path(L"alpha\\"), work.Path(L"beta\\")}));
    // Expansion, caret and scroll stay.
    EXPECT_NE(tree.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    EXPECT_EQ(tree.GetSelectedItem(), alpha);
    EXPECT_EQ(tree.GetFirstVisibleItem(), firstVisible);

    // Once delta goes too, every child left is ticked: so is the folder.
    RemoveTree(work.Path(L"delta\\"));
    PressF5();
    EXPECT_EQ(Item(L"delta"), nullptr);
    EXPECT_TRUE(tree.IsChecked(folder));
    EXPECT_EQ(Selected(), std::vector<std::wstring>{work.Root()});
    EXPECT_EQ(StatusText(), L"1 selected folder(s)   1.00 KB");
}

// A folder that cannot be listed now (held open without sharing: a share
// that dropped, rights that changed) keeps its children and their ticks
// through F5. A listing that goes to its end and finds no subfolder removes
// them, and the folder, left without children, keeps its own tick and
// loses the bold its ticked child gave it.
TEST_F(UserFeaturesTest, F5KeepsTheChildrenOfAFolderThatCannotBeListedAndDropsThoseAFullListingLacks)
{
    HTREEITEM folder = Item(nullptr);
    tree.PopulateChildren(folder);
    tree.Expand(folder, TVE_EXPAND);
    tree.ApplySelectionChange(Item(L"alpha"), true);
    FinishRun();
    {
        UniqueKernelHandle held(CreateFileW(work.Root().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(held);
        PressF5();
        const DWORD start = GetTickCount();
        while (tree.HasPendingListings() && GetTickCount() - start < 20000) {
            Sleep(10);
            PumpMessages();
        }
    }
    ASSERT_NE(Item(L"alpha"), nullptr) << "the failed listing took alpha for vanished";
    EXPECT_TRUE(tree.IsChecked(Item(L"alpha")));
    EXPECT_EQ(window.ChildTexts(folder).size(), 3u);
    EXPECT_EQ(Selected(), std::vector<std::wstring>{work.Path(L"alpha\\")});
    EXPECT_EQ(tree.GetItemChildrenFlag(folder), 1) << "the folder lost its button";

    for (const wchar_t* gone : {L"alpha\\", L"beta\\", L"gamma\\"})
        RemoveTree(work.Path(gone));
    PressF5();
    EXPECT_TRUE(window.ChildTexts(folder).empty());
    EXPECT_FALSE(tree.IsChecked(folder));
    EXPECT_FALSE(tree.IsBold(folder)) << "nothing below the folder is ticked any more";
    EXPECT_FALSE(tree.IsBold(window.Find({L"P:"})));
    EXPECT_TRUE(Selected().empty());
}

// A walk held in a call that does not return, as on a share that stopped
// answering: an untick, a tick elsewhere, F5 and the tree's end all go on
// without it, and the other folder's total arrives meanwhile.
TEST_F(UserFeaturesTest, AHeldWalkHoldsNoTickNoF5AndNotTheTreesEnd)
{
    WalkGate gate; // outlives the tree: the held thread still calls it
    gate.Hold(work.Path(L"alpha\\"));
    auto held = std::make_unique<TreeWindow>(SizeEngineOptions{.walkHook = gate.Hook()});
    CFolderTreeCtrl& other = held->Tree();
    other.InsertDrives();
    other.PopulateChildren(held->Find({L"P:"}));
    HTREEITEM folder = held->Find({L"P:", name.c_str()});
    ASSERT_NE(folder, nullptr);
    other.PopulateChildren(folder);
    HTREEITEM alpha = held->Find({L"P:", name.c_str(), L"alpha"});
    HTREEITEM beta = held->Find({L"P:", name.c_str(), L"beta"});
    ASSERT_NE(beta, nullptr);

    other.ApplySelectionChange(alpha, true);
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    other.ApplySelectionChange(alpha, false);
    other.ApplySelectionChange(beta, true);
    EXPECT_EQ(gate.Held(), 1) << "the tick went on only once the held call returned";
    ASSERT_TRUE(held->SizeEngine().WaitForWorker(60000));
    EXPECT_EQ(held->SizeEngine().GetTotal(), 24u);

    other.Refresh();
    EXPECT_EQ(gate.Held(), 1);
    ASSERT_TRUE(held->SizeEngine().WaitForWorker(60000));
    EXPECT_EQ(held->SizeEngine().GetTotal(), 24u);

    DestroyWindow(held->Frame());
    const DWORD start = GetTickCount();
    held.reset();
    EXPECT_LT(GetTickCount() - start, 2000u) << "the tree's end waited for the held walk";
    EXPECT_EQ(gate.Held(), 1);
}

TEST_F(UserFeaturesTest, F5AddsSubfoldersTickedUnderATickedFolder)
{
    HTREEITEM folder = Item(nullptr);
    tree.PopulateChildren(folder);
    tree.Expand(folder, TVE_EXPAND);
    tree.ApplySelectionChange(folder, true);
    FinishRun();
    work.Folder(L"epsilon");
    work.File(L"epsilon\\e.bin", 2048);
    PressF5();
    HTREEITEM epsilon = Item(L"epsilon");
    ASSERT_NE(epsilon, nullptr);
    EXPECT_TRUE(tree.IsChecked(epsilon));
    EXPECT_EQ(window.SizeEngine().GetTotal(), 1000u + 24u + 2048u);
}

TEST_F(UserFeaturesTest, FoldersNamedAsOnACommandLineEndTicked)
{
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    ASSERT_TRUE(SetCurrentDirectoryW(work.Root().c_str()));
    std::wstring forward = work.Path(L"beta");
    for (wchar_t& character : forward)
        character = character == L'\\' ? L'/' : character;
    const std::vector<CString> arguments = {
        CString(L"alpha\\inner"),                               // relative
        CString(forward.c_str()),                               // forward slashes, no final backslash
        CString(L"\\\\?\\") + CString(work.Path(L"gamma\\").c_str()), // extended length, final backslash
        CString(work.Path(L"missing").c_str()),
        CString(L"p:\\no-such-folder\\"),
    };
    std::vector<CString> missing = TickAndResolve(arguments, [&] {
        SetCurrentDirectoryW(cwd);
        EXPECT_TRUE(tree.IsResolvingStartFolders()) << "nothing was left to the listings' arrival";
    });

    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], arguments[3]);
    EXPECT_EQ(missing[1], arguments[4]);
    for (const wchar_t* folder : {L"beta", L"gamma"})
        EXPECT_TRUE(tree.IsChecked(Item(folder))) << testing::PrintToString(std::wstring(folder));
    HTREEITEM inner = window.Find({L"P:", name.c_str(), L"alpha", L"inner"});
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(tree.IsChecked(inner));
    EXPECT_FALSE(tree.IsChecked(Item(L"alpha"))) << "alpha's other subfolder was not named";
    EXPECT_NE(tree.GetItemState(Item(L"alpha"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "ancestors are opened";
    EXPECT_EQ(tree.GetSelectedItem(), inner) << "the first is the caret, in view";
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{work.Path(L"alpha\\inner\\"), work.Path(L"beta\\"),
                                                     work.Path(L"gamma\\")}));
}

// A folder and a drive as Send to passes them, with their final backslash.
TEST_F(UserFeaturesTest, AFolderAndADriveWithTheirFinalBackslashAreTicked)
{
    EXPECT_TRUE(TickAndResolve({CString(work.Path(L"gamma\\").c_str())}).empty());
    EXPECT_TRUE(tree.IsChecked(Item(L"gamma")));
    EXPECT_TRUE(TickAndResolve({CString(L"P:\\")}).empty());
    EXPECT_TRUE(tree.IsChecked(window.Find({L"P:"})));
}

} // namespace
