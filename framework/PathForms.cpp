#include "framework/PathForms.h"

namespace {

bool IsLetter(wchar_t character)
{
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z');
}

bool IsSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

// "server\share", with or without a final backslash.
bool IsShareRoot(std::wstring_view path)
{
    if (path.ends_with(L'\\'))
        path.remove_suffix(1);
    const size_t separator = path.find(L'\\');
    return separator != std::wstring_view::npos && separator > 0 && separator + 1 < path.size() &&
           path.find(L'\\', separator + 1) == std::wstring_view::npos;
}

constexpr std::wstring_view kExtended = L"\\\\?\\";

} // namespace

wchar_t DriveLetterOf(std::wstring_view path)
{
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\' || !IsLetter(path[0]))
        return 0;
    return path[0] >= L'a' ? static_cast<wchar_t>(path[0] - L'a' + L'A') : path[0];
}

bool IsDriveRoot(std::wstring_view path)
{
    return (path.size() == 2 || (path.size() == 3 && path[2] == L'\\')) && path[1] == L':' && IsLetter(path[0]);
}

bool IsVolumeRoot(std::wstring_view folder)
{
    if (folder.starts_with(L"\\\\?\\UNC\\"))
        return IsShareRoot(folder.substr(8));
    if (folder.starts_with(kExtended))
        return IsDriveRoot(folder.substr(4));
    if (folder.starts_with(L"\\\\"))
        return IsShareRoot(folder.substr(2));
    return IsDriveRoot(folder);
}

bool IsFullPath(std::wstring_view path)
{
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return true;
    return path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]) && IsLetter(path[0]);
}

std::wstring DriveRoot(wchar_t letter)
{
    return {letter, L':', L'\\'};
}

std::wstring DriveName(wchar_t letter)
{
    return {letter, L':'};
}

std::wstring VolumeDevicePath(wchar_t letter)
{
    return L"\\\\.\\" + DriveName(letter);
}

std::wstring ExtendedLengthPath(std::wstring_view path)
{
    if (path.starts_with(kExtended) || path.starts_with(L"\\\\.\\"))
        return std::wstring(path);
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + std::wstring(path.substr(2));
    if (DriveLetterOf(path))
        return std::wstring(kExtended) + std::wstring(path);
    return std::wstring(path);
}

std::wstring_view WithoutExtendedPrefix(std::wstring_view path)
{
    if (path.starts_with(kExtended) && DriveLetterOf(path.substr(kExtended.size())))
        path.remove_prefix(kExtended.size());
    return path;
}
