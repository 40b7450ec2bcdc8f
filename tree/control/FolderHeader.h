#pragma once

#include "framework/HeaderCtrl.h"

#include <functional>

// The header over the folder tree: "Folder", "Size" and "Share". It shows
// the columns the tree lays out and tells the tree what the user does with
// it: a click on a column, a divider dragged to a width, a divider
// double-clicked (its column goes back to the width worked out).
class FolderHeader : public CHeaderCtrl {
public:
    enum Column { kFolderColumn = 0, kSizeColumn = 1, kShareColumn = 2, kColumns = 3 };

    std::function<void(int column)> onClick;
    std::function<void(int column, int width)> onDragged;
    std::function<void(int column)> onAutoWidth;

    // Its columns, once the window is attached.
    void AddColumns();
    // The widths the layout gives, set without telling them as a drag.
    void ShowWidths(const int (&widths)[kColumns]);
    // The sort arrow on "Size" while the sort is on.
    void ShowSortBySize(bool on);

    const MessageMap* GetMessageMap() const override;

private:
    void OnItemClick(NMHDR* header, LRESULT* result);
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnDividerDoubleClick(NMHDR* header, LRESULT* result);

    bool m_showing = false;
};
