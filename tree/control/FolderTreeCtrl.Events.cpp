/*
 * Passes the tree's events to the callbacks its owner set, and brings back the owner's sizes and
 * details for the rows. Where a folder is concerned, its item is first turned into a path, and an
 * item without one is not asked about. Copying sizes also needs the way back, from a path to its
 * item, to list a folder's children.
 */
#include "tree/control/FolderTreeCtrl.h"
#include "framework/PathForms.h"

#include <algorithm>

// The events go out here, each only when its owner set it; nothing here
// calls the rest of the control, so a handler may call it freely.

void CFolderTreeCtrl::RaiseSelectionChanging() const
{
    if (onSelectionChanging)
        onSelectionChanging();
}

void CFolderTreeCtrl::RaiseSelectionChanged(SelectionCause cause) const
{
    if (onSelectionChanged)
        onSelectionChanged(m_selection.TopmostChecked(), cause);
}

void CFolderTreeCtrl::RaiseRefresh() const
{
    if (onRefresh)
        onRefresh();
}

void CFolderTreeCtrl::RaiseItemPressed() const
{
    if (onItemPressed)
        onItemPressed();
}

void CFolderTreeCtrl::RaiseCopy() const
{
    if (onCopy)
        onCopy();
}

void CFolderTreeCtrl::RaiseCopySizes(HTREEITEM item) const
{
    PathBuffer path;
    if (!onCopySizes || !item || !m_selection.ItemPath(item, path))
        return;
    // Runs against the live tree whenever the owner calls it, so the control must still exist
    // then. A folder the tree does not hold gives an empty list.
    const ListedChildren listed = [this](std::wstring_view folder) {
        std::vector<std::wstring> names;
        if (HTREEITEM shown = ItemOfPath(folder)) {
            for (HTREEITEM child : Items().ChildrenAsListed(shown)) {
                const CString& text = Items().Text(child);
                names.emplace_back(text.GetString(), static_cast<size_t>(text.GetLength()));
            }
        }
        return names;
    };
    onCopySizes(CString(path), listed, m_sortBySize);
}

// "X:\", then one name after another, each ending in a backslash or not.
HTREEITEM CFolderTreeCtrl::ItemOfPath(std::wstring_view folder) const
{
    const wchar_t letter = DriveLetterOf(folder);
    if (!letter)
        return nullptr;
    HTREEITEM item = Items().DriveOfLetter(letter);
    // For "X:\Docs\Work", at goes 3, 8, 13: "Docs", then "Work", then past the end. A name not
    // found makes item null and ends the walk.
    for (size_t at = 3; item && at < folder.size();) {
        const size_t end = std::min(folder.find(L'\\', at), folder.size());
        item = Items().FindChild(item, folder.substr(at, end - at));
        at = end + 1;
    }
    return item;
}

// An item without a path has no size; the owner's answer is one call.
std::vector<FolderSize> CFolderTreeCtrl::SizesOf(const std::vector<HTREEITEM>& items) const
{
    // One entry per item on every return, so callers can index by position or take front().
    std::vector<FolderSize> sizes(items.size());
    if (!sizesOfFolders)
        return sizes;
    std::vector<std::wstring> paths;
    // With items {A, no path, C}, asked is {0, 2}, so answered[1] lands in sizes[2].
    std::vector<size_t> asked;
    PathBuffer path;
    for (size_t at = 0; at < items.size(); ++at) {
        if (m_selection.ItemPath(items[at], path)) {
            paths.emplace_back(path);
            asked.push_back(at);
        }
    }
    if (paths.empty())
        return sizes;
    // Views into paths, which must not grow from here on.
    const std::vector<std::wstring_view> folders(paths.begin(), paths.end());
    std::vector<FolderSize> answered(folders.size());
    sizesOfFolders(folders, answered);
    for (size_t at = 0; at < asked.size(); ++at)
        sizes[asked[at]] = std::move(answered[at]);
    return sizes;
}

CString CFolderTreeCtrl::DetailsOf(HTREEITEM item) const
{
    PathBuffer path;
    if (!detailsOfFolder || !m_selection.ItemPath(item, path))
        return {};
    return detailsOfFolder(CString(path), m_selection.IsChecked(item));
}
