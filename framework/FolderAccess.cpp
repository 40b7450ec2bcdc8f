#include "framework/FolderAccess.h"

#include "framework/UniqueHandle.h"

#include <windows.h>
#include <winternl.h>

bool FitsCurrentDirectoryLimit(std::wstring_view path)
{
    size_t length = path.size();
    if (path.empty() || path.back() != L'\\')
        ++length;
    return length <= kMaxCurrentDirectoryLength;
}

namespace {

bool IsSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

} // namespace

bool IsFullPath(std::wstring_view path)
{
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return true;
    if (path.size() < 3 || path[1] != L':' || !IsSeparator(path[2]))
        return false;
    return (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
}

bool CanOpenAsCurrentDirectory(const wchar_t* path)
{
    if (!path || !IsFullPath(path) || !FitsCurrentDirectoryLimit(path))
        return false;
    // The path is turned into its NT form as SetCurrentDirectoryW turns it,
    // so names that Win32 would normalise give the same answer.
    UNICODE_STRING ntPath{};
    if (!RtlDosPathNameToNtPathName_U(path, &ntPath, nullptr, nullptr))
        return false;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &ntPath, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE opened = nullptr;
    NTSTATUS status = NtOpenFile(&opened, FILE_TRAVERSE | SYNCHRONIZE, &attributes, &io,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT);
    RtlFreeUnicodeString(&ntPath);
    if (!NT_SUCCESS(status))
        return false;
    UniqueKernelHandle folder(opened);
    return true;
}
