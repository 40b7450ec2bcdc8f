#include "status/SelectionReport.h"
#include "status/SelectionSession.h"

#include "tests/support/ChosenWalkHook.h"
#include "tests/support/TempTree.h"
#include "tests/support/WalkGate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The selection's hand-off and the status line, without a window: the
// session writes to a sink that records each text it is given.
namespace {

constexpr DWORD kRunTimeoutMs = 30000;

class RecordingSink : public StatusSink {
public:
    void ShowStatus(const CString& text) override { shown.emplace_back(text.GetString()); }
    std::vector<std::wstring> shown;
};

class SelectionSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        tree.Folder(L"a");
        tree.File(L"a\\x.bin", 1024);
        tree.Folder(L"b");
        tree.File(L"b\\y.bin", 512);
        session.SetSink(&sink);
    }
    CString Path(const wchar_t* name) const { return CString(tree.Path(name).c_str()); }
    void Finish()
    {
        ASSERT_TRUE(session.Engine().WaitForWorker(kRunTimeoutMs));
        session.UpdateStatus();
    }

    TempTree tree;
    RecordingSink sink;
    ChosenWalkHook walkHook;
    SelectionSession session{SizeEngineOptions{.walkHook = walkHook.Hook()}};
};

TEST_F(SelectionSessionTest, TheLineCountsTheFoldersAndShowsTheirTotalOnceFinished)
{
    session.HandOff({Path(L"a\\"), Path(L"b\\")});
    Finish();
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.50 KB");
    EXPECT_EQ(session.SelectedPaths().size(), 2u);
    // The same text again is not written again.
    const size_t writes = sink.shown.size();
    session.UpdateStatus();
    session.UpdateStatus();
    EXPECT_EQ(sink.shown.size(), writes);

    session.HandOff({});
    Finish();
    EXPECT_EQ(sink.shown.back(), L"0 selected folder(s)   ");
}

// Changes on the disk told and not measured yet: the figure shown is old,
// and says so at once, until the run that measures them ends. That run is
// not held back: its line says "counting…" from its start.
TEST_F(SelectionSessionTest, WhileChangesOnTheDiskWaitTheLineSaysCounting)
{
    session.HandOff({Path(L"a\\")});
    Finish();
    ASSERT_EQ(sink.shown.back(), L"1 selected folder(s)   1.00 KB");
    session.SetChangesWaiting(true);
    session.UpdateStatus();
    EXPECT_EQ(sink.shown.back(), L"1 selected folder(s)   1.00 KB   counting\u2026");
    EXPECT_EQ(std::wstring(session.StatusText().GetString()), L"1 selected folder(s)   1.00 KB   counting\u2026");

    // The walk is held, so the run still counts when the line is read.
    WalkGate gate;
    gate.Hold(tree.Path(L"a\\"));
    const WalkHook held = gate.Hook();
    walkHook.Choose(held);
    session.SetChangesWaiting(false);
    session.ForgetSizes();
    session.HandOff({Path(L"a\\")}, false);
    EXPECT_TRUE(sink.shown.back().ends_with(L"counting\u2026")) << testing::PrintToString(sink.shown.back());
    EXPECT_EQ(session.HoldBackLeftMs(), 0u);
    gate.Release();
    Finish();
    EXPECT_EQ(sink.shown.back(), L"1 selected folder(s)   1.00 KB");
}

// Right after the hand-off a run still counting is held back briefly; after
// that its figure shows with "counting…" until the run has ended.
TEST_F(SelectionSessionTest, APartialFigureShowsOnlyWithTheCountingWord)
{
    WalkGate gate;
    gate.Hold(tree.Path(L"b\\"));
    const WalkHook held = gate.Hook();
    walkHook.Choose(held);
    const DWORD handedOff = GetTickCount();
    session.HandOff({Path(L"a\\"), Path(L"b\\")});
    session.UpdateStatus();
    if (GetTickCount() - handedOff < kStatusHoldBackMs) {
        EXPECT_TRUE(sink.shown.empty()) << "the line did not hold back right after the hand-off";
        EXPECT_GT(session.HoldBackLeftMs(), 0u);
    }
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    Sleep(kStatusHoldBackMs + 20);
    EXPECT_EQ(session.HoldBackLeftMs(), 0u);
    session.UpdateStatus();
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.00 KB   counting\x2026");
    gate.Release();
    Finish();
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.50 KB");
    EXPECT_EQ(session.HoldBackLeftMs(), 0u);
}

// Refreshed as often as it likes during a walk of many folders, the line
// never shows a figure without "counting…" but the final one.
TEST_F(SelectionSessionTest, EveryLineWithoutTheCountingWordIsTheFinalOne)
{
    tree.Folder(L"many");
    for (int folder = 0; folder < 40; ++folder) {
        const std::wstring name = L"many\\f" + std::to_wstring(folder);
        tree.Folder(name);
        tree.File(name + L"\\x.bin", 100);
    }
    // Each folder's listing a little slow, as on a busy disk.
    const WalkHook slow{[](const std::wstring&, void*) { Sleep(30); }, nullptr};
    walkHook.Choose(slow);
    session.HandOff({Path(L"a\\"), Path(L"many\\")});
    for (const DWORD start = GetTickCount(); !session.Engine().IsFinished() && GetTickCount() - start < kRunTimeoutMs;
         Sleep(2))
        session.UpdateStatus();
    Finish();
    const std::wstring final = L"2 selected folder(s)   4.91 KB";
    ASSERT_EQ(sink.shown.back(), final);
    ASSERT_GT(sink.shown.size(), 1u) << "the walk ended before a partial figure could show: no proof";
    for (const std::wstring& line : sink.shown) {
        if (line != final) {
            EXPECT_TRUE(line.ends_with(L"   counting\x2026")) << testing::PrintToString(line);
        }
    }
}

// A listing that leaves the ticks as they were starts no new run: the
// finished one and its figure stand.
TEST_F(SelectionSessionTest, TheSameSelectionAgainStartsNoNewRun)
{
    session.HandOff({Path(L"a\\")});
    Finish();
    ASSERT_TRUE(session.Engine().IsFinished());
    session.HandOffIfChanged({Path(L"a\\")});
    EXPECT_TRUE(session.Engine().IsFinished());
    EXPECT_EQ(sink.shown.back(), L"1 selected folder(s)   1.00 KB");
    session.HandOffIfChanged({Path(L"a\\"), Path(L"b\\")});
    Finish();
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.50 KB");
}

// Before the dialog gives it its line nothing is written, and the first
// refresh after that writes the line whatever it held before.
TEST_F(SelectionSessionTest, NothingIsWrittenWithoutASinkAndTheFirstRefreshAfterWrites)
{
    session.SetSink(nullptr);
    session.HandOff({Path(L"a\\")});
    Finish();
    EXPECT_TRUE(sink.shown.empty());
    session.SetSink(&sink);
    session.UpdateStatus();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown.back(), L"1 selected folder(s)   1.00 KB");
}

// F5's size half: the figure climbs from 0 again, the ticks unchanged.
TEST_F(SelectionSessionTest, ForgettingTheSizesMeasuresTheSameSelectionAgain)
{
    session.HandOff({Path(L"a\\")});
    Finish();
    tree.File(L"a\\z.bin", 1024);
    session.HandOff({Path(L"a\\")});
    Finish();
    EXPECT_EQ(sink.shown.back(), L"1 selected folder(s)   1.00 KB") << "a cached size counts until forgotten";
    session.ForgetSizes();
    session.HandOff({Path(L"a\\")});
    Finish();
    EXPECT_EQ(sink.shown.back(), L"1 selected folder(s)   2.00 KB");
}

// What Ctrl+C copies and what a folder's row and tooltip say.
TEST_F(SelectionSessionTest, ALineForEachTopmostFolderThenTheStatusLine)
{
    tree.Folder(L"empty");
    session.HandOff({Path(L"a\\"), Path(L"b\\"), Path(L"empty\\")});
    ASSERT_TRUE(session.Engine().WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(SelectionCopyText(session), tree.Path(L"a\\") + L"\t1024\t1.00 KB\r\n" + tree.Path(L"b\\") +
                                              L"\t512\t0.50 KB\r\n" + tree.Path(L"empty\\") + L"\t0\t\r\n" +
                                              L"3 selected folder(s)   1.50 KB");
}

// While a folder is walked its line and the last one say so, as the status
// line does; the folders measured before keep their figures.
TEST_F(SelectionSessionTest, WhileTheCountGoesOnItsLinesSaySo)
{
    session.HandOff({Path(L"a\\")});
    ASSERT_TRUE(session.Engine().WaitForWorker(kRunTimeoutMs));
    WalkGate gate;
    gate.Hold(tree.Path(L"b\\"));
    const WalkHook held = gate.Hook();
    walkHook.Choose(held);
    session.HandOff({Path(L"a\\"), Path(L"b\\")});
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    const std::wstring text = SelectionCopyText(session);
    EXPECT_TRUE(text.starts_with(tree.Path(L"a\\") + L"\t1024\t1.00 KB\r\n" + tree.Path(L"b\\") +
                                 L"\tcounting\u2026\tcounting\u2026\r\n2 selected folder(s)   "))
        << testing::PrintToString(text);
    EXPECT_TRUE(text.ends_with(L"   counting\u2026")) << testing::PrintToString(text);
    gate.Release();
    ASSERT_TRUE(session.Engine().WaitForWorker(kRunTimeoutMs));
}

struct FiguresCase {
    FolderFigures figures;
    const wchar_t* row;
    const wchar_t* details;
};

TEST(SelectionReport, ARowAndATooltipTellTheFiguresOfAFolder)
{
    const FiguresCase cases[] = {
        {{3584, 12, 3}, L"3.50 KB", L"3.50 KB (3,584 bytes)\n12 files, 3 folders"},
        {{0, 0, 0}, L"0.00 KB", L"0.00 KB (0 bytes)\n0 files, 0 folders"},
        {{1, 1, 1}, L"0.00 KB", L"0.00 KB (1 byte)\n1 file, 1 folder"},
        {{uint64_t{5} << 30, 1234567, 0}, L"5.00 GB", L"5.00 GB (5,368,709,120 bytes)\n1,234,567 files, 0 folders"},
        // A file table's total has no counts.
        {{2048, 0, 0, false}, L"2.00 KB", L"2.00 KB (2,048 bytes)"},
    };
    for (const FiguresCase& test : cases) {
        EXPECT_EQ(std::wstring(RowSizeText(test.figures).GetString()), test.row);
        EXPECT_EQ(std::wstring(FiguresDetailsText(test.figures).GetString()), test.details);
    }
}

// A share to a tenth of a percent, rounded; one too small to round to a
// tenth reads as less than one, so 1,500 children of 100 bytes each never
// seem to add up to 150 %.
TEST(SelectionReport, AShareIsGivenToATenthAndATinyOneAsLessThanATenth)
{
    struct Case {
        uint64_t part;
        uint64_t whole;
        const wchar_t* text;
    };
    const Case cases[] = {
        {8000, 9000, L"88.9 %"},   {9000, 9000, L"100.0 %"}, {0, 9000, L"0.0 %"},
        {100, 150000, L"< 0.1 %"}, {1, uint64_t{1} << 40, L"< 0.1 %"}, {150, 150000, L"0.1 %"},
        {5, 0, L""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ShareText(test.part, test.whole), test.text) << test.part << " of " << test.whole;
}

// Copy Sizes: the folder, then each folder below it with figures, parents
// first and siblings in the order they were kept; a folder without figures
// is passed over with what lies below it, and nothing outside is copied.
TEST(SelectionReport, CopySizesCopiesTheFolderAndEachMeasuredFolderBelowItParentsFirst)
{
    const std::atomic<bool> goOn{false};
    FolderStore store;
    const std::vector<std::wstring> topmost{L"C:\\t\\"};
    store.KeepOnlyBelow(topmost);
    store.Keep(L"C:\\t\\a\\", FolderFigures{75, 3, 0}, goOn);
    store.Keep(L"C:\\t\\b\\c\\", FolderFigures{25, 1, 0}, goOn);
    store.Keep(L"C:\\t\\b\\", FolderFigures{25, 1, 1}, goOn);
    store.Keep(L"C:\\t\\torn\\below\\", FolderFigures{9, 1, 0}, goOn);
    store.Keep(L"C:\\t\\", FolderFigures{2000, 9, 5}, goOn);
    store.Keep(L"C:\\t\\z\\", FolderFigures{1900, 0, 0, false}, goOn);
    EXPECT_EQ(SizesCopyText(store, CString(L"C:\\t")),
              L"Path\tBytes\tFiles\tFolders\tShare of its folder\r\n"
              L"C:\\t\\\t2000\t9\t5\t\r\n"
              L"C:\\t\\a\\\t75\t3\t0\t3.8 %\r\n"
              L"C:\\t\\b\\\t25\t1\t1\t1.3 %\r\n"
              L"C:\\t\\b\\c\\\t25\t1\t0\t100.0 %\r\n"
              L"C:\\t\\z\\\t1900\t\t\t95.0 %\r\n");
    EXPECT_EQ(SizesCopyText(store, CString(L"C:\\t\\b\\")),
              L"Path\tBytes\tFiles\tFolders\tShare of its folder\r\n"
              L"C:\\t\\b\\\t25\t1\t1\t\r\n"
              L"C:\\t\\b\\c\\\t25\t1\t0\t100.0 %\r\n");
    EXPECT_EQ(SizesCopyText(store, CString(L"C:\\x\\")), L"Path\tBytes\tFiles\tFolders\tShare of its folder\r\n");
}

// Copy Sizes in the view's order: the children the view shows as it lists
// them, then the others as the store holds them; sorted by size, all of
// them biggest first, equal sizes in the view's order.
TEST(SelectionReport, CopySizesFollowsTheViewsOrderAndItsSort)
{
    const std::atomic<bool> goOn{false};
    FolderStore store;
    const std::vector<std::wstring> topmost{L"C:\\t\\"};
    store.KeepOnlyBelow(topmost);
    for (const auto& [name, bytes] : std::vector<std::pair<std::wstring, uint64_t>>{
             {L"a", 10}, {L"b", 30}, {L"c", 20}, {L"d", 30}, {L"e", 5}})
        store.Keep(L"C:\\t\\" + name + L"\\", FolderFigures{bytes, 0, 0}, goOn);
    store.Keep(L"C:\\t\\", FolderFigures{95, 0, 5}, goOn);
    auto order = [&](bool bySize) {
        ChildrenOrder view;
        view.bySize = bySize;
        // The view shows d, c and b, listed in that order; a and e it does not show.
        view.listed = [](std::wstring_view folder) {
            return folder == L"C:\\t\\" ? std::vector<std::wstring>{L"d", L"c", L"b"} : std::vector<std::wstring>{};
        };
        std::wstring names;
        const std::wstring text = SizesCopyText(store, CString(L"C:\\t\\"), view);
        // Each line after the folder's own names a child.
        for (size_t at = text.find(L"\r\nC:\\t\\", 1); at != std::wstring::npos; at = text.find(L"\r\nC:\\t\\", at + 1)) {
            if (text[at + 7] != L'\t')
                names += text[at + 7];
        }
        return names;
    };
    EXPECT_EQ(order(false), L"dcbae");
    EXPECT_EQ(order(true), L"dbcae");
}

} // namespace
