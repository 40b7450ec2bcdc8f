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

// Each folder is found one level per listing: the level's folder is listed
// again (it may have gained the next one since it was listed), and the
// search goes on when that listing has come in. Nothing waits for a drive
// that does not answer: its folders stay unresolved until it does.
void CFolderTreeCtrl::TickFolders(const std::vector<CString>& folders, MissingFoldersNotice notice)
{
    m_startFolders.clear();
    m_missingNotice = std::move(notice);
    for (const CString& argument : folders) {
        StartFolder start;
        start.argument = argument;
        if (!FullFolderPath(argument, start.folder))
            start.done = true;
        else
            start.level = FindChildNamed(TVI_ROOT, std::wstring_view(start.folder).substr(0, 2));
        start.done = start.done || !start.level;
        m_startFolders.push_back(std::move(start));
    }
    AdvanceStartFolders();
}

void CFolderTreeCtrl::AdvanceStartFolders()
{
    if (m_startFolders.empty())
        return;
    bool allDone = true;
    for (StartFolder& start : m_startFolders) {
        while (!start.done) {
            if (!m_selection.Items().Contains(start.level)) {
                start.level = nullptr; // deleted meanwhile (F5)
                start.done = true;
                break;
            }
            if (start.next >= start.folder.size()) {
                TickStartFolder(start.level);
                start.done = true;
                break;
            }
            if (!start.listed) {
                start.listed = true;
                ListChildren(start.level, 0, false);
            }
            if (IsListing(start.level))
                break;
            const size_t end = start.folder.find(L'\\', start.next);
            start.level = FindChildNamed(start.level, std::wstring_view(start.folder).substr(start.next, end - start.next));
            start.next = end + 1;
            start.listed = false;
            start.done = !start.level;
        }
        allDone = allDone && start.done;
    }
    if (!allDone)
        return;

    // All names resolved: the first found becomes the caret, in view, and
    // the missing ones are told once.
    std::vector<CString> missing;
    HTREEITEM first = nullptr;
    for (const StartFolder& start : m_startFolders) {
        if (!start.level)
            missing.push_back(start.argument);
        else if (!first)
            first = start.level;
    }
    m_startFolders.clear();
    if (first) {
        SelectItem(first);
        EnsureVisible(first);
    }
    // Taken first: the notice may show a message box, whose loop handles
    // listings that arrive meanwhile.
    MissingFoldersNotice notice = std::move(m_missingNotice);
    m_missingNotice = nullptr;
    if (notice)
        notice(missing);
}

void CFolderTreeCtrl::TickStartFolder(HTREEITEM item)
{
    for (HTREEITEM parent = ParentOf(item); parent; parent = ParentOf(parent))
        ExpandWithoutRelisting(parent, TVE_EXPAND);
    ApplySelectionChange(item, true);
}
