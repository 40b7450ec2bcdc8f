#include "tree/control/NoteLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Where the columns go: the names' column after the longest name in view
// (a drive's free space after its name counts with it), the sizes' column
// as wide as the widest figure with a gap each side, the share's after it;
// the whole never past the client's edge, whatever was dragged.
namespace {

NoteMetrics Metrics(LONG clientRight, std::optional<LONG> folder = {}, std::optional<LONG> size = {},
                    std::optional<LONG> share = {})
{
    NoteMetrics metrics;
    metrics.gap = 8;
    metrics.barWidth = 40;
    metrics.figureWidth = 60;
    metrics.clientRight = clientRight;
    metrics.folderWidth = folder;
    metrics.sizeWidth = size;
    metrics.shareWidth = share;
    return metrics;
}

// A size's column: the figure (60) and a gap each side; a share's: the
// bar (40) and a gap each side.
constexpr LONG kSize = 8 + 60 + 8;
constexpr LONG kShare = 8 + 40 + 8;

TEST(NoteLayout, ColumnsFollowTheLongestNameAndNeverPassTheEdge)
{
    struct Case {
        const char* what;
        std::vector<NoteRow> rows;
        NoteMetrics metrics;
        LONG folderRight;
        LONG sizeWidth;
        LONG shareWidth;
    };
    const Case cases[] = {
        {"after the longest name, with a gap", {{100, 0}, {180, 0}, {140, 0}}, Metrics(600), 188, kSize, kShare},
        {"a drive's free space after its name counts", {{40, 120}, {100, 0}}, Metrics(600), 40 + 8 + 120 + 8, kSize,
         kShare},
        {"a name too long for the window: the figures keep their room", {{100, 0}, {560, 0}}, Metrics(600),
         600 - kSize - kShare, kSize, kShare},
        {"no rows: the column at the start", {}, Metrics(600), 0, kSize, kShare},
        {"a dragged width stands, longer names or not", {{300, 0}}, Metrics(600, 120, 100, 80), 120, 100, 80},
        {"a size's column dragged narrower than a figure keeps the figure", {{50, 0}}, Metrics(600, {}, 20), 58,
         kSize, kShare},
        {"the names' column dragged past the edge stops where the figures fit", {{50, 0}}, Metrics(600, 590),
         600 - kSize - kShare, kSize, kShare},
        {"a client too narrow for both gives up the share, not the figure", {{50, 0}}, Metrics(100), 0, kSize,
         100 - kSize},
    };
    for (const Case& test : cases) {
        const NoteColumns columns = LayOutColumns(test.rows, test.metrics);
        EXPECT_EQ(columns.folderRight, test.folderRight) << test.what;
        EXPECT_EQ(columns.shareLeft - columns.folderRight, test.sizeWidth) << test.what;
        EXPECT_EQ(columns.sizeRight, columns.shareLeft - 8) << test.what;
        EXPECT_EQ(columns.shareRight - columns.shareLeft, test.shareWidth) << test.what;
        EXPECT_LE(columns.shareRight, test.metrics.clientRight) << test.what;
        EXPECT_GE(columns.barLeft, columns.shareLeft) << test.what;
        EXPECT_LE(columns.barRight, columns.shareRight) << test.what;
        EXPECT_LE(columns.barLeft, columns.barRight) << test.what;
    }
}

} // namespace
