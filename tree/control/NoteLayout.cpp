#include "tree/control/NoteLayout.h"

#include <algorithm>

std::vector<NotePlace> LayOutNotes(std::span<const NoteRow> rows, const NoteMetrics& metrics)
{
    LONG sizeColumn = 0;
    LONG trailing = 0;
    for (const NoteRow& row : rows) {
        sizeColumn = std::max(sizeColumn, row.sizeWidth);
        if (row.sizeWidth > 0 && row.trailingWidth > 0)
            trailing = std::max(trailing, metrics.gap + row.trailingWidth);
    }
    // The room a size needs after its name: the gap, the bar, a gap and the
    // widest size, so that every size of the column ends at one x.
    const LONG sizeRoom = metrics.gap + metrics.barWidth + metrics.gap + sizeColumn;
    LONG columnRight = 0;
    for (const NoteRow& row : rows) {
        if (row.sizeWidth > 0)
            columnRight = std::max(columnRight, row.labelEnd + sizeRoom);
    }
    columnRight = std::min(columnRight, metrics.clientRight - metrics.gap - trailing);

    std::vector<NotePlace> places(rows.size());
    for (size_t at = 0; at < rows.size(); ++at) {
        const NoteRow& row = rows[at];
        NotePlace& place = places[at];
        if (row.sizeWidth == 0) {
            place.barLeft = place.sizeRight = row.labelEnd;
            place.trailingLeft = row.labelEnd + metrics.gap;
            continue;
        }
        place.sizeRight = std::max(columnRight, row.labelEnd + sizeRoom);
        place.barLeft = place.sizeRight - sizeColumn - metrics.gap - metrics.barWidth;
        place.trailingLeft = place.sizeRight + metrics.gap;
    }
    return places;
}
