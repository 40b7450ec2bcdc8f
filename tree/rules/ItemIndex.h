#pragma once

#include "framework/CString.h"

#include <commctrl.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the tree knows of each item without asking the control: its parent,
// its text and its children in tree order. Items are never renamed or
// moved, and are inserted and deleted only where this record learns of it,
// so it cannot drift from the control; the control stays the only record of
// the marks. Asking the control instead costs, under Wine, a search over all
// its items for every message that names one.
class ItemIndex {
public:
    // The item was just inserted as a child of parent (TVI_ROOT for a
    // drive), after the sibling named (TVI_FIRST, TVI_LAST or an item).
    void Add(HTREEITEM item, HTREEITEM parent, const CString& text, HTREEITEM after = TVI_LAST);
    // The item's text was just changed (a drive's label came in).
    void Rename(HTREEITEM item, const CString& text);
    // The item was just deleted, and with it everything below it.
    void Remove(HTREEITEM item);

    bool Contains(HTREEITEM item) const { return m_records.count(item) != 0; }
    // As the control answers: null for a drive item (and for an item the
    // index does not hold).
    HTREEITEM Parent(HTREEITEM item) const;
    // The empty text for an item the index does not hold.
    const CString& Text(HTREEITEM item) const;
    // The children of an item (of TVI_ROOT: the drive items), in tree order.
    const std::vector<HTREEITEM>& Children(HTREEITEM parent) const;
    // The first child whose text is exactly name, or null.
    HTREEITEM FindChild(HTREEITEM parent, std::wstring_view name) const;

private:
    struct Record {
        HTREEITEM parent = nullptr;
        CString text;
        std::vector<HTREEITEM> children;
        std::unordered_map<std::wstring, HTREEITEM> childByName;
    };
    const Record* Find(HTREEITEM item) const;

    Record m_root;
    std::unordered_map<HTREEITEM, Record> m_records;
};
