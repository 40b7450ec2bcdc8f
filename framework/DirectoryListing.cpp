#include "framework/DirectoryListing.h"

std::wstring ListingPattern(std::wstring_view folder)
{
    std::wstring pattern = ExtendedLengthPath(folder);
    if (pattern.empty() || pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    return pattern;
}

bool IsDotEntry(std::wstring_view name)
{
    return name == L"." || name == L"..";
}

bool IsPlainName(std::wstring_view name)
{
    return !name.empty() && name.find_first_of(std::wstring_view(L"\\/:\0", 4)) == std::wstring_view::npos;
}

bool DirectoryListing::Open(std::wstring_view folder, DWORD flags, ListedNames names)
{
    m_names = names;
    std::wstring pattern = ListingPattern(folder);
    m_search.reset(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &m_entry, FindExSearchNameMatch, nullptr,
                                    flags));
    m_firstPending = m_search.is_valid();
    // A root that holds nothing at all opens as "file not found", and is
    // listed in full. Any other folder lists "." and "..": there the same
    // error is a failure (Wine gives it for a folder whose own open failed,
    // an I/O error or a refusal on a network drive).
    m_complete = !m_firstPending && GetLastError() == ERROR_FILE_NOT_FOUND && IsVolumeRoot(folder);
    return m_firstPending;
}

const WIN32_FIND_DATAW* DirectoryListing::Next()
{
    if (!m_search)
        return nullptr;
    for (;;) {
        if (m_firstPending) {
            m_firstPending = false;
        } else if (!FindNextFileW(m_search.get(), &m_entry)) {
            m_complete = GetLastError() == ERROR_NO_MORE_FILES;
            m_search.reset();
            return nullptr;
        }
        if (!IsDotEntry(m_entry.cFileName) && (m_names == ListedNames::All || IsPlainName(m_entry.cFileName)))
            return &m_entry;
    }
}
