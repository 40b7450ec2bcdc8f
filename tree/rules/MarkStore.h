#pragma once

#include "tree/rules/MarkBits.h"

// Where the marks of each item are kept. In the program that is the
// tree-view control's state word (check image and bold flag), the one record
// of the selection; in tests a plain map.
class MarkStore {
public:
    virtual ~MarkStore() = default;
    // The item's state word, as far as kMarkBits go.
    virtual UINT Marks(HTREEITEM item) const = 0;
    virtual void SetMarks(HTREEITEM item, bool checked, bool bold) = 0;
};
