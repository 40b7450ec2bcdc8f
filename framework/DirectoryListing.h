#pragma once

#include "framework/LinkEntry.h"
#include "framework/PathForms.h"
#include "framework/UniqueHandle.h"

#include <windows.h>

#include <string>
#include <string_view>

// The pattern that lists a folder (given with or without its final
// backslash): its extended-length form, a backslash and "*".
std::wstring ListingPattern(std::wstring_view folder);

// "." and "..", which listings report in every folder but a drive root.
bool IsDotEntry(std::wstring_view name);

// Whether a listed name can stand as one name in a path: not empty, and
// without "\", "/", ":" or NUL. No Windows file system allows those, but a
// server that misbehaves can send them, and joined to a path such a name
// would name another file (a parent, a stream, a shorter name).
bool IsPlainName(std::wstring_view name);


// Which names a listing hands on: only plain ones, for a caller that joins
// them to paths, or every one, for a caller that needs no path of an entry
// that is not plain (a file's size is in its entry).
enum class ListedNames { Plain, All };

// The entries of one folder in the file system's order, without "." and
// "..", and unless all are asked for, without names that are not plain
// (they are passed over). Owns its search, closed on every way out. Short
// names are never asked for; flags are FindFirstFileExW's additional flags
// (such as FIND_FIRST_EX_LARGE_FETCH).
class DirectoryListing {
public:
    DirectoryListing() = default;
    explicit DirectoryListing(std::wstring_view folder, DWORD flags = 0) { Open(folder, flags); }

    // False when the folder cannot be listed; the listing is then empty.
    bool Open(std::wstring_view folder, DWORD flags = 0, ListedNames names = ListedNames::Plain);
    bool IsOpen() const { return m_search.is_valid(); }

    // The next entry, or null after the last or on an error; valid until
    // the next call.
    const WIN32_FIND_DATAW* Next();

    // Whether the listing went to its end: the folder opened, and Next
    // stopped at "no more files", not at an error partway (a network that
    // dropped, rights that changed), or the folder is a volume's root that
    // holds nothing. Only then does a missing entry mean that it is gone.
    bool IsComplete() const { return m_complete; }

private:
    UniqueFindHandle m_search;
    WIN32_FIND_DATAW m_entry{};
    bool m_firstPending = false;
    bool m_complete = false;
    ListedNames m_names = ListedNames::Plain;
};
