#pragma once

// "." and "..", which listings report in every folder but a drive root.
inline bool IsDotEntry(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}
