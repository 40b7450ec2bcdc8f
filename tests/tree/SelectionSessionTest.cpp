#include "tree/SelectionSession.h"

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
    SelectionSession session;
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

// A run that outlasts one refresh says "counting…" after its figure, until
// the refresh after it has finished.
TEST_F(SelectionSessionTest, ARunPastOneRefreshSaysCountingUntilItEnds)
{
    WalkGate gate;
    gate.Hold(tree.Path(L"b\\"));
    session.Engine().SetWalkHook(gate.Hook());
    session.HandOff({Path(L"a\\"), Path(L"b\\")});
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    session.UpdateStatus();
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.00 KB") << "too soon for the counting word";
    Sleep(kStatusTimerPeriodMs + 100);
    session.UpdateStatus();
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.00 KB   counting\x2026");
    gate.Release();
    Finish();
    EXPECT_EQ(sink.shown.back(), L"2 selected folder(s)   1.50 KB");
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

} // namespace
