#include "size/walk/WalkStep.h"

#include "framework/DirectoryListing.h"
#include "framework/UniqueHandle.h"

#include <algorithm>
#include <string>

bool IsLinkFolder(const wchar_t* path)
{
    std::wstring_view folder(path);
    while (!folder.empty() && folder.back() == L'\\')
        folder.remove_suffix(1);
    const bool unc = folder.starts_with(L"\\\\");
    const size_t separators = static_cast<size_t>(std::count(folder.begin(), folder.end(), L'\\'));
    if (unc ? separators < 4 : separators < 1)
        return false; // "C:" or "\\server\share": a root
    // Only the last name is looked up, in its parent's listing.
    WIN32_FIND_DATAW entry;
    UniqueFindHandle found(FindFirstFileExW(ExtendedLengthPath(folder).c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, 0));
    return found.is_valid() && IsLinkEntry(entry.dwFileAttributes, entry.dwReserved0);
}

WalkStep WalkStepOf(const WIN32_FIND_DATAW& entry)
{
    return WalkStepOf(entry.dwFileAttributes, entry.dwReserved0);
}

