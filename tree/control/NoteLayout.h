#pragma once

#include <windows.h>

#include <optional>
#include <span>

// Where the columns of the rows in view stand, in client coordinates: the
// names, then the sizes right-aligned at one x, then the share bars. The
// names' column ends after the longest name in view (a drive's free space
// after its name counts with it), but never so far right that the widest
// figure and the bar would pass the client's edge; a name that reaches the
// column is cut there. Widths the user dragged in the header stand in for
// the ones worked out, within the same bound.
struct NoteRow {
    // Where the name ends as drawn, and the width of a drive's free space
    // after it (0 for none).
    LONG labelEnd = 0;
    LONG spaceWidth = 0;
};

struct NoteMetrics {
    LONG gap = 0;
    LONG barWidth = 0;
    // The width of the widest figure a size can show ("1023.99 GB" in the
    // note's font), so the sizes' column never needs to move for a figure.
    LONG figureWidth = 0;
    LONG clientRight = 0;
    // The header's widths the user dragged, each to stand in for the one
    // worked out.
    std::optional<LONG> folderWidth;
    std::optional<LONG> sizeWidth;
    std::optional<LONG> shareWidth;
};

struct NoteColumns {
    // The names' column ends here; what passes it is cut.
    LONG folderRight = 0;
    // Each size ends at sizeRight; the sizes' column ends at shareLeft,
    // where the share's column begins; a bar fills barLeft to barRight.
    LONG sizeRight = 0;
    LONG shareLeft = 0;
    LONG barLeft = 0;
    LONG barRight = 0;
    LONG shareRight = 0;

    bool operator==(const NoteColumns&) const = default;
};

NoteColumns LayOutColumns(std::span<const NoteRow> rows, const NoteMetrics& metrics);
