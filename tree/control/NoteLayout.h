#pragma once

#include <windows.h>

#include <span>
#include <vector>

// Where the notes of the rows in view go, in client coordinates. Each row
// with a size has its bar, then its size right-aligned at one x shared by
// all rows (as far right as the longest name in view needs, never past the
// window's edge less what a drive's space needs after it); a name too long
// for that column pushes its own note further. A drive's space follows its
// size, or its name when it has no size.
struct NoteRow {
    LONG labelEnd = 0;
    // The size's width as drawn; 0 for a row without a size.
    LONG sizeWidth = 0;
    // The width of what follows the size (a drive's space); 0 for none.
    LONG trailingWidth = 0;
};

struct NoteMetrics {
    LONG gap = 0;
    LONG barWidth = 0;
    LONG clientRight = 0;
};

struct NotePlace {
    // The bar's left edge, the size's right edge, and where what follows
    // it starts.
    LONG barLeft = 0;
    LONG sizeRight = 0;
    LONG trailingLeft = 0;
};

std::vector<NotePlace> LayOutNotes(std::span<const NoteRow> rows, const NoteMetrics& metrics);
