#include "tests/status/MeasuredTreeWindow.h"
#include "tests/support/WalkGate.h"
#include "tests/tree/control/UserFeaturesFixture.h"

#include <memory>

// The status line and the sizes as the tree changes: a line that says the
// figure is not final yet, and F5 to see the disk as it is now.
namespace {

using UserFeaturesTest = UserFeaturesFixture<MeasuredTreeWindow>;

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
    ListNow(tree, folder);
    tree.Expand(folder, TVE_EXPAND);
    HTREEITEM alpha = Item(L"alpha");
    ListNow(tree, alpha);
    tree.Expand(alpha, TVE_EXPAND);
    ListNow(tree, Item(L"beta"));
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
    ListNow(tree, folder);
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
    auto held = std::make_unique<MeasuredTreeWindow>(SizeEngineOptions{.walkHook = gate.Hook()});
    CFolderTreeCtrl& other = held->Tree();
    other.InsertDrives();
    ListNow(other, held->Find({L"P:"}));
    HTREEITEM folder = held->Find({L"P:", name.c_str()});
    ASSERT_NE(folder, nullptr);
    ListNow(other, folder);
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
    ListNow(tree, folder);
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

} // namespace
