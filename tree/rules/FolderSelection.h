#pragma once

#include "framework/CString.h"
#include "tree/listing/PathBuffer.h"
#include "tree/rules/ItemIndex.h"
#include "tree/rules/MarkStore.h"

#include <cstddef>
#include <vector>

// The rules of the selection, without a window: marking a subtree, judging
// the ancestors (check and bold), collecting the topmost ticks and building
// item paths, all over the record of items.
//
// Two decisions differ from a tree that asks its control for everything:
// - The record of items beside the control holds their shape only (parent,
//   text, children in tree order), never their marks: the marks stay in the
//   MarkStore, the control's state bits, so there is one record of the
//   selection. Items are added and removed only where the record learns of
//   it, so it cannot drift from the control.
// - Walks read the shape from the record, not from the control, because
//   under Wine each message that names an item costs a search of all items.
class FolderSelection {
public:
    explicit FolderSelection(MarkStore& marks) : m_marks(marks) {}
    FolderSelection(const FolderSelection&) = delete;
    FolderSelection& operator=(const FolderSelection&) = delete;

    ItemIndex& Items() { return m_items; }
    const ItemIndex& Items() const { return m_items; }

    bool IsChecked(HTREEITEM item) const;
    bool IsBold(HTREEITEM item) const;
    bool AnyChildBold(HTREEITEM item) const;

    // The item and everything below it checked (and bold) or neither.
    void MarkSubtree(HTREEITEM item, bool checked);
    // From the item's parent up to its drive: each ancestor checked exactly
    // when all its children are, bold when any child is.
    void UpdateAncestors(HTREEITEM item);
    // The paths of the topmost checked items, in tree order.
    std::vector<CString> TopmostChecked() const;
    // Every checked item below item, each before its own descendants.
    std::vector<HTREEITEM> CheckedDescendants(HTREEITEM item) const;

    // Writes the item's path, ending with a backslash, or leaves the buffer
    // empty (null item, TVI_ROOT, or a path that would not fit).
    bool ItemPath(HTREEITEM item, PathBuffer& path) const;

private:
    void CollectBelow(HTREEITEM item, UINT marks, std::vector<CString>& paths) const;

    MarkStore& m_marks;
    ItemIndex m_items;
};
