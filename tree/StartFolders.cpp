#include "tree/StartFolders.h"

#include <windows.h>

#include <utility>

namespace {

// The full folder path an argument names, ending in a backslash: relative
// paths are taken from the current directory, forward slashes and "." or
// ".." steps are resolved, and an extended-length drive path loses its
// "\\?\" (the tree holds drive paths only).
bool FullFolderPath(const CString& argument, std::wstring& folder)
{
    std::wstring path(argument.GetString(), static_cast<size_t>(argument.GetLength()));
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

HTREEITEM FindChildNamed(const ItemIndex& items, HTREEITEM parent, std::wstring_view name)
{
    if (HTREEITEM exact = items.FindChild(parent, name))
        return exact;
    for (HTREEITEM child : items.Children(parent)) {
        const CString& text = items.Text(child);
        if (parent == TVI_ROOT ? SameName(CString(text.GetString(), 2), name) : SameName(text, name))
            return child;
    }
    return nullptr;
}

void StartFolders::Start(const std::vector<CString>& arguments, MissingFoldersNotice notice, StartFolderTree& tree)
{
    m_folders.clear();
    m_notice = std::move(notice);
    for (const CString& argument : arguments) {
        Folder folder;
        folder.argument = argument;
        if (FullFolderPath(argument, folder.path))
            folder.level = FindChildNamed(tree.Items(), TVI_ROOT, std::wstring_view(folder.path).substr(0, 2));
        folder.done = !folder.level;
        m_folders.push_back(std::move(folder));
    }
    Advance(tree);
}

// True once the folder is resolved: found and ticked, or missing.
bool StartFolders::AdvanceOne(Folder& folder, StartFolderTree& tree)
{
    while (!folder.done) {
        if (!tree.Items().Contains(folder.level)) {
            folder.level = nullptr; // deleted meanwhile (F5)
            folder.done = true;
            break;
        }
        if (folder.next >= folder.path.size()) {
            tree.TickFound(folder.level);
            folder.done = true;
            break;
        }
        if (!folder.listed) {
            folder.listed = true;
            tree.ListLevel(folder.level);
        }
        if (tree.IsListing(folder.level))
            return false;
        const size_t end = folder.path.find(L'\\', folder.next);
        folder.level =
            FindChildNamed(tree.Items(), folder.level, std::wstring_view(folder.path).substr(folder.next, end - folder.next));
        folder.next = end + 1;
        folder.listed = false;
        folder.done = !folder.level;
    }
    return true;
}

void StartFolders::Advance(StartFolderTree& tree)
{
    if (m_folders.empty())
        return;
    bool allDone = true;
    for (Folder& folder : m_folders)
        allDone = AdvanceOne(folder, tree) && allDone;
    if (!allDone)
        return;

    // All names resolved: the first found becomes the caret, in view, and
    // the missing ones are told once.
    std::vector<CString> missing;
    HTREEITEM first = nullptr;
    for (const Folder& folder : m_folders) {
        if (!folder.level)
            missing.push_back(folder.argument);
        else if (!first)
            first = folder.level;
    }
    m_folders.clear();
    if (first)
        tree.ShowFirstFound(first);
    // Taken first: the notice may show a message box, whose loop handles
    // listings that arrive meanwhile.
    MissingFoldersNotice notice = std::exchange(m_notice, nullptr);
    if (notice)
        notice(missing);
}
