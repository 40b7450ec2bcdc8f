#pragma once

#include "framework/CString.h"

#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A drive's free space and capacity, as its root's listing told them.
struct DriveSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// What the tree knows of each item without asking the control: its parent,
// its text, its drive, its children in tree order and the order its listing
// brought them in. Items are never renamed but for a drive's label, move
// only among their siblings, and are inserted, moved and deleted only where
// this record learns of it, so it cannot drift from the control; the
// control stays the only record of the marks. Asking the control instead
// costs, under Wine, a search over all its items for every message that
// names one.
class ItemIndex {
public:
    // A drive's item was just inserted, after the drive named (TVI_FIRST,
    // TVI_LAST or an item).
    void AddDrive(HTREEITEM item, wchar_t letter, const CString& text, HTREEITEM after = TVI_LAST);
    // A folder's item was just inserted as a child of parent, after the
    // sibling named.
    void Add(HTREEITEM item, HTREEITEM parent, const CString& text, HTREEITEM after = TVI_LAST);
    // The item's text was just changed (a drive's label came in).
    void Rename(HTREEITEM item, const CString& text);
    // The item was just deleted, and with it everything below it.
    void Remove(HTREEITEM item);
    // The parent's children were just put in this order (the same items).
    void Reorder(HTREEITEM parent, std::vector<HTREEITEM> children);

    bool Contains(HTREEITEM item) const { return m_records.count(item) != 0; }
    // As the control answers: null for a drive item (and for an item the
    // index does not hold).
    HTREEITEM Parent(HTREEITEM item) const;
    bool IsDrive(HTREEITEM item) const;
    // The letter of the item's drive; 0 for an item the index does not hold.
    wchar_t DriveLetter(HTREEITEM item) const;
    HTREEITEM DriveOfLetter(wchar_t letter) const;
    // The empty text for an item the index does not hold.
    const CString& Text(HTREEITEM item) const;
    // The children of an item (of TVI_ROOT: the drive items), in tree order.
    const std::vector<HTREEITEM>& Children(HTREEITEM parent) const;
    // Among siblings, which one its listing brought first: the order the
    // tree shows them in unless it sorts them.
    uint64_t ListedOrder(HTREEITEM item) const;
    // What the next item added will have as its ListedOrder.
    uint64_t NextListedOrder() const { return m_nextListed; }
    // The children in the order their listings brought them.
    std::vector<HTREEITEM> ChildrenAsListed(HTREEITEM parent) const;
    // The first child whose text is exactly name, or null.
    HTREEITEM FindChild(HTREEITEM parent, std::wstring_view name) const;

    // A drive's space, kept with its item.
    void SetDriveSpace(HTREEITEM drive, const DriveSpace& space);
    std::optional<DriveSpace> SpaceOf(HTREEITEM drive) const;

private:
    struct Record {
        HTREEITEM parent = nullptr;
        CString text;
        std::vector<HTREEITEM> children;
        std::unordered_map<std::wstring, HTREEITEM> childByName;
        uint64_t listed = 0;
        wchar_t drive = 0;
        std::optional<DriveSpace> space;
    };
    const Record* Find(HTREEITEM item) const;
    Record* Insert(HTREEITEM item, HTREEITEM parent, const CString& text, HTREEITEM after);

    Record m_root;
    std::unordered_map<HTREEITEM, Record> m_records;
    uint64_t m_nextListed = 0;
};
