#include "tree/FolderTreeCtrl.h"

#include <string>
#include <vector>

namespace {

// The full folder path an argument names, ending in a backslash: relative
// paths are taken from the current directory, forward slashes and "." or
// ".." steps are resolved, and an extended-length drive path loses its
// "\\?\" (the tree holds drive paths only).
bool FullFolderPath(const CString& argument, std::wstring& folder)
{
    std::wstring path(argument.GetString(), static_cast<size_t>(argument.GetLength()));
    // A quoted path that ends in a backslash ("C:\", as Explorer's Send to
    // passes a drive) reaches the program as C:" : the backslash escaped the
    // closing quote, and is gone. Both are put back as they were meant.
    if (!path.empty() && path.back() == L'"') {
        path.back() = L'\\';
    }
    if (path.starts_with(L"\\\\?\\") && path.size() >= 6 && path[5] == L':')
        path.erase(0, 4);
    if (path.empty())
        return false;
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    folder.assign(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, folder.data(), nullptr);
    if (length == 0 || length >= needed)
        return false;
    folder.resize(length);
    if (folder.back() != L'\\')
        folder += L'\\';
    return folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\';
}

bool SameName(const CString& text, std::wstring_view name)
{
    return CompareStringOrdinal(text.GetString(), text.GetLength(), name.data(), static_cast<int>(name.size()),
                                TRUE) == CSTR_EQUAL;
}

} // namespace

// Windows names are alike whatever their letter case: the exact name first,
// then any that differs only in case.
HTREEITEM CFolderTreeCtrl::FindChildNamed(HTREEITEM parent, std::wstring_view name) const
{
    if (HTREEITEM exact = m_selection.Items().FindChild(parent, name))
        return exact;
    for (HTREEITEM child : ChildrenOf(parent)) {
        if (parent == TVI_ROOT ? SameName(CString(TextOf(child).GetString(), 2), name) : SameName(TextOf(child), name))
            return child;
    }
    return nullptr;
}

HTREEITEM CFolderTreeCtrl::ItemForFolder(const std::wstring& folder)
{
    HTREEITEM item = FindChildNamed(TVI_ROOT, std::wstring_view(folder).substr(0, 2));
    size_t start = 3;
    while (item && start < folder.size()) {
        size_t end = folder.find(L'\\', start);
        PopulateChildrenNow(item);
        item = FindChildNamed(item, std::wstring_view(folder).substr(start, end - start));
        start = end + 1;
    }
    return item;
}

std::vector<CString> CFolderTreeCtrl::TickFolders(const std::vector<CString>& folders)
{
    std::vector<CString> missing;
    HTREEITEM first = nullptr;
    for (const CString& argument : folders) {
        std::wstring folder;
        HTREEITEM item = FullFolderPath(argument, folder) ? ItemForFolder(folder) : nullptr;
        if (!item) {
            missing.push_back(argument);
            continue;
        }
        for (HTREEITEM parent = ParentOf(item); parent; parent = ParentOf(parent))
            ExpandWithoutRelisting(parent, TVE_EXPAND);
        ApplySelectionChange(item, true);
        if (!first)
            first = item;
    }
    if (first) {
        SelectItem(first);
        EnsureVisible(first);
    }
    return missing;
}
