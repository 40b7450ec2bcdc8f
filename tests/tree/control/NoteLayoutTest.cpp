#include "tree/control/NoteLayout.h"

#include <gtest/gtest.h>

#include <vector>

// Where the notes go: every size ends at one x, after the longest name in
// view, unless the window's edge comes first; a name too long for the column
// pushes its own note only; nothing starts before its name ends.
namespace {

constexpr NoteMetrics kMetrics{8, 40, 600};

TEST(NoteLayout, SizesEndAtOneXAfterTheLongestNameAndNeverCoverAName)
{
    struct Case {
        const char* what;
        std::vector<NoteRow> rows;
        std::vector<LONG> sizeRights;
    };
    // The room after a name: gap, bar, gap and the widest size (50).
    constexpr LONG room = 8 + 40 + 8 + 50;
    const Case cases[] = {
        {"one column after the longest name", {{100, 30, 0}, {180, 50, 0}, {140, 20, 0}},
         {180 + room, 180 + room, 180 + room}},
        {"a row without a size takes no part", {{100, 30, 0}, {500, 0, 0}}, {100 + 8 + 40 + 8 + 30, 500}},
        {"the window's edge holds the column; a longer name pushes its own",
         {{100, 50, 0}, {560, 40, 0}}, {600 - 8, 560 + room}},
        {"room is kept for a drive's space after its size", {{40, 50, 120}, {400, 30, 0}},
         {600 - 8 - 8 - 120, 400 + room}},
    };
    for (const Case& test : cases) {
        const std::vector<NotePlace> places = LayOutNotes(test.rows, kMetrics);
        ASSERT_EQ(places.size(), test.rows.size()) << test.what;
        for (size_t at = 0; at < places.size(); ++at) {
            const NoteRow& row = test.rows[at];
            EXPECT_EQ(places[at].sizeRight, test.sizeRights[at]) << test.what << ", row " << at;
            if (row.sizeWidth == 0)
                continue;
            EXPECT_GE(places[at].barLeft, row.labelEnd + kMetrics.gap) << test.what << ", row " << at;
            EXPECT_GE(places[at].sizeRight - row.sizeWidth, places[at].barLeft + kMetrics.barWidth)
                << test.what << ", row " << at;
            EXPECT_EQ(places[at].trailingLeft, places[at].sizeRight + kMetrics.gap) << test.what << ", row " << at;
        }
    }
}

} // namespace
