#include "framework/DirectoryListing.h"

std::wstring ExtendedLengthPath(std::wstring_view path)
{
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"))
        return std::wstring(path);
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + std::wstring(path.substr(2));
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return L"\\\\?\\" + std::wstring(path);
    return std::wstring(path);
}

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

bool IsLinkEntry(DWORD attributes, DWORD reparseTag)
{
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag);
}

bool DirectoryListing::Open(std::wstring_view folder, DWORD flags)
{
    std::wstring pattern = ListingPattern(folder);
    m_search.reset(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &m_entry, FindExSearchNameMatch, nullptr,
                                    flags));
    m_firstPending = m_search.is_valid();
    // A folder that holds nothing at all (only a drive root can: the others
    // list "." and "..") opens as "file not found", and is listed in full.
    m_complete = !m_firstPending && GetLastError() == ERROR_FILE_NOT_FOUND;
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
        if (!IsDotEntry(m_entry.cFileName) && IsPlainName(m_entry.cFileName))
            return &m_entry;
    }
}
