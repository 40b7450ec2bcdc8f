#include "tree/control/FolderTreeCtrl.h"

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
    if (onCopySizes && item && m_selection.ItemPath(item, path))
        onCopySizes(CString(path));
}

// An item without a path has no size; the owner's answer is one call.
std::vector<FolderSize> CFolderTreeCtrl::SizesOf(const std::vector<HTREEITEM>& items) const
{
    std::vector<FolderSize> sizes(items.size());
    if (!sizesOfFolders)
        return sizes;
    std::vector<std::wstring> paths;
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
