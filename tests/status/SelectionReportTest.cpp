/*
 * Measures small folders on disk through a SelectionSession and compares the copied text, first
 * after the worker has ended and then with the walk held inside one folder. The last test needs no
 * session: it passes ready-made figures straight to the row and tooltip functions.
 */
#include "status/SelectionReport.h"

#include "tests/support/TempTree.h"
#include "tests/support/WalkGate.h"

#include <gtest/gtest.h>

#include <string>

// What Ctrl+C copies and what a folder's row and tooltip say, from a real
// session over a folder tree.
namespace {

// Upper bound for a wait, so a worker that never ends fails the test instead of hanging it.
constexpr DWORD kRunTimeoutMs = 30000;

class SelectionReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        tree.Folder(L"a");
        tree.File(L"a\\x.bin", 1024);
        tree.Folder(L"b");
        tree.Folder(L"b\\inner");
        // Lies one level down, so b shows 3584 only if the walk adds up what is below it.
        tree.File(L"b\\inner\\y.bin", 3584);
        tree.Folder(L"empty");
    }
    CString Path(const wchar_t* name) const { return CString(tree.Path(name).c_str()); }

    TempTree tree;
    // Declared after tree and so destroyed before it: the session is gone by the time the folders
    // are removed.
    SelectionSession session;
};

TEST_F(SelectionReportTest, ALineForEachTopmostFolderThenTheStatusLine)
{
    session.HandOff({Path(L"a\\"), Path(L"b\\"), Path(L"empty\\")});
    ASSERT_TRUE(session.Engine().WaitForWorker(kRunTimeoutMs));
    // The last line adds all three: 1024 + 3584 + 0 = 4608 bytes, 4.50 KB. The empty folder has
    // the number 0 but no size text after its tab.
    EXPECT_EQ(SelectionCopyText(session), tree.Path(L"a\\") + L"\t1024\t1.00 KB\r\n" + tree.Path(L"b\\") +
                                              L"\t3584\t3.50 KB\r\n" + tree.Path(L"empty\\") + L"\t0\t\r\n" +
                                              L"3 selected folder(s)   4.50 KB");
}

// While a folder is walked its line and the last one say so, as the status
// line does; the folders measured before keep their figures.
TEST_F(SelectionReportTest, WhileTheCountGoesOnItsLinesSaySo)
{
    // This first run measures a alone, so its figure is already known when the second selection
    // adds b.
    session.HandOff({Path(L"a\\")});
    ASSERT_TRUE(session.Engine().WaitForWorker(kRunTimeoutMs));
    WalkGate gate;
    gate.Hold(tree.Path(L"b\\"));
    // Set before the hand-off that starts the walk, or b could be listed before the gate is there
    // to hold it.
    session.Engine().SetWalkHook(gate.Hook());
    session.HandOff({Path(L"a\\"), Path(L"b\\")});
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    const std::wstring text = SelectionCopyText(session);
    // Only the start and the end are compared; the partial total between them is left open.
    EXPECT_TRUE(text.starts_with(tree.Path(L"a\\") + L"\t1024\t1.00 KB\r\n" + tree.Path(L"b\\") +
                                 L"\tcounting\u2026\tcounting\u2026\r\n2 selected folder(s)   "))
        << testing::PrintToString(text);
    EXPECT_TRUE(text.ends_with(L"   counting\u2026")) << testing::PrintToString(text);
    // The worker cannot finish while b is held, so the gate has to open before the wait.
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

} // namespace
