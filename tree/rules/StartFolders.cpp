#include "tree/rules/StartFolders.h"
#include "framework/PathForms.h"

#include <windows.h>

#include <utility>

namespace {

// The full folder path an argument names, ending in a backslash: relative
// paths are taken from the current directory, forward slashes and "." or
// ".." steps are resolved, and an extended-length drive path loses its
// "\\?\" (the tree holds drive paths only).
bool FullFolderPath(const CString& argument, std::wstring& folder)
{
    const std::wstring path(
        WithoutExtendedPrefix(std::wstring_view(argument.GetString(), static_cast<size_t>(argument.GetLength()))));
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
    return DriveLetterOf(folder) != 0;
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
        if (parent == TVI_ROOT ? SameName(CString(DriveName(items.DriveLetter(child)).c_str()), name) : SameName(items.Text(child), name))
            return child;
    }
    return nullptr;
}

StartFolderSteps StartFolders::Start(const std::vector<CString>& arguments, const ItemIndex& items,
                                     const ListingState& listings)
{
    m_folders.clear();
    for (const CString& argument : arguments) {
        Folder folder;
        folder.argument = argument;
        if (FullFolderPath(argument, folder.path))
            folder.level = FindChildNamed(items, TVI_ROOT, std::wstring_view(folder.path).substr(0, 2));
        folder.done = !folder.level;
        m_folders.push_back(std::move(folder));
    }
    // Nothing named: nothing to tell either.
    if (m_folders.empty())
        return {};
    return Advance(items, listings);
}

// True once the folder is resolved: found and to be ticked, or missing. A
// level is listed again before it is searched: it may have gained the next
// name since it was listed.
bool StartFolders::AdvanceOne(Folder& folder, const ItemIndex& items, const ListingState& listings,
                              StartFolderSteps& steps)
{
    while (!folder.done) {
        if (!items.Contains(folder.level)) {
            folder.level = nullptr; // deleted meanwhile (F5)
            folder.done = true;
            break;
        }
        if (folder.next >= folder.path.size()) {
            steps.foldersToTick.push_back(folder.level);
            folder.done = true;
            break;
        }
        if (!folder.listed) {
            folder.listed = true;
            steps.levelsToList.push_back(folder.level);
            return false;
        }
        if (listings.IsListing(folder.level))
            return false;
        const size_t end = folder.path.find(L'\\', folder.next);
        folder.level =
            FindChildNamed(items, folder.level, std::wstring_view(folder.path).substr(folder.next, end - folder.next));
        folder.next = end + 1;
        folder.listed = false;
        folder.done = !folder.level;
    }
    return true;
}

StartFolderSteps StartFolders::Advance(const ItemIndex& items, const ListingState& listings)
{
    StartFolderSteps steps;
    if (m_folders.empty())
        return steps;
    bool allDone = true;
    for (Folder& folder : m_folders)
        allDone = AdvanceOne(folder, items, listings, steps) && allDone;
    if (!allDone)
        return steps;

    // All names resolved: the first found becomes the caret, and the
    // missing ones are told, this once.
    std::vector<CString> missing;
    for (const Folder& folder : m_folders) {
        if (!folder.level)
            missing.push_back(folder.argument);
        else if (!steps.firstToShow)
            steps.firstToShow = folder.level;
    }
    m_folders.clear();
    steps.missing = std::move(missing);
    return steps;
}
