#include "tree/control/NoteLayout.h"

#include <algorithm>

namespace {

LONG NameEnd(const NoteRow& row, LONG gap)
{
    return row.spaceWidth > 0 ? row.labelEnd + gap + row.spaceWidth : row.labelEnd;
}

} // namespace

NoteColumns LayOutColumns(std::span<const NoteRow> rows, const NoteMetrics& metrics)
{
    const LONG gap = metrics.gap;
    // A size's column is never narrower than the widest figure with a gap
    // each side, whatever was dragged, so no figure is ever cut.
    const LONG sizeWidth = std::max(metrics.sizeWidth.value_or(0), gap + metrics.figureWidth + gap);
    LONG shareWidth = std::max<LONG>(metrics.shareWidth.value_or(gap + metrics.barWidth + gap), 0);
    // A client too narrow for both gives up the bar before any figure.
    shareWidth = std::min(shareWidth, std::max<LONG>(metrics.clientRight - sizeWidth, 0));

    LONG folderRight = 0;
    if (metrics.folderWidth) {
        folderRight = *metrics.folderWidth;
    } else {
        for (const NoteRow& row : rows)
            folderRight = std::max(folderRight, NameEnd(row, gap) + gap);
    }
    folderRight = std::clamp<LONG>(folderRight, 0, std::max<LONG>(metrics.clientRight - sizeWidth - shareWidth, 0));

    NoteColumns columns;
    columns.folderRight = folderRight;
    columns.sizeRight = folderRight + sizeWidth - gap;
    columns.shareLeft = folderRight + sizeWidth;
    columns.shareRight = columns.shareLeft + shareWidth;
    columns.barLeft = std::min(columns.shareLeft + gap, columns.shareRight);
    columns.barRight = std::max(columns.shareRight - gap, columns.barLeft);
    return columns;
}
