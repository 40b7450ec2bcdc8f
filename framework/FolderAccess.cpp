#include "framework/FolderAccess.h"

#include <optional>

#include "framework/DirectoryListing.h"
#include "framework/DirectoryQueryReply.h"
#include "framework/PathForms.h"
#include "framework/UniqueHandle.h"

#include <windows.h>
#include <winternl.h>

#include <string>

bool FitsCurrentDirectoryLimit(std::wstring_view path)
{
    size_t length = path.size();
    if (path.empty() || path.back() != L'\\')
        ++length;
    return length <= kMaxCurrentDirectoryLength;
}

extern "C" {
NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                                    PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length,
                                    FILE_INFORMATION_CLASS informationClass, BOOLEAN returnSingleEntry,
                                    PUNICODE_STRING fileName, BOOLEAN restartScan);
ULONG NTAPI RtlIsDosDeviceName_U(PCWSTR path);
}

namespace {

constexpr ULONG kOpenFolderOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens the folder at a full path, the path turned into its NT form as
// SetCurrentDirectoryW turns it.
bool OpenFullPath(const wchar_t* path, ACCESS_MASK access, UniqueKernelHandle& folder)
{
    UNICODE_STRING ntPath{};
    if (!RtlDosPathNameToNtPathName_U(path, &ntPath, nullptr, nullptr))
        return false;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &ntPath, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE opened = nullptr;
    NTSTATUS status = NtOpenFile(&opened, access, &attributes, &io, kShareAll, kOpenFolderOptions);
    RtlFreeUnicodeString(&ntPath);
    if (!NT_SUCCESS(status))
        return false;
    folder.reset(opened);
    return true;
}

// Whether Win32 would change the path's last name on its way to the file
// system: a trailing dot or blank is dropped, a device name (CON, NUL, ...)
// names the device.
bool Win32RenamesLastName(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    if (path.empty())
        return false;
    return path.back() == L'.' || path.back() == L' ' || RtlIsDosDeviceName_U(path.c_str()) != 0;
}

// Whether the subfolder, listed in the open folder at folderPath, could
// become the current directory. The open goes relative to the folder's
// handle, which spares resolving the whole path again; a name that Win32
// would change on its way to the file system (a trailing dot or blank, a
// device name) is asked by its full path instead, so that both give the
// answer SetCurrentDirectoryW would.
bool CanEnterListedFolder(HANDLE folder, std::wstring& entryPath, size_t folderLength, std::wstring_view name)
{
    entryPath.resize(folderLength);
    entryPath.append(name);
    if (!FitsCurrentDirectoryLimit(entryPath))
        return false;
    if (Win32RenamesLastName(entryPath))
        return CanOpenAsCurrentDirectory(entryPath.c_str());

    UNICODE_STRING relative{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<wchar_t*>(name.data())};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE opened = nullptr;
    if (!NT_SUCCESS(NtOpenFile(&opened, FILE_TRAVERSE | SYNCHRONIZE, &attributes, &io, kShareAll,
                               kOpenFolderOptions)))
        return false;
    UniqueKernelHandle entered(opened);
    return true;
}

// The slow form, for a folder whose own name Win32 changes: the listing of
// the very folder listed (as "\\?\" reaches it), each subfolder asked by its
// full path.
bool ListsEnterableSubfolder(const wchar_t* path)
{
    std::wstring prefix(path);
    if (prefix.back() != L'\\')
        prefix += L'\\';
    DirectoryListing listing(prefix);
    std::wstring entryPath;
    while (const WIN32_FIND_DATAW* entry = listing.Next()) {
        if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        entryPath = prefix + entry->cFileName;
        if (CanOpenAsCurrentDirectory(entryPath.c_str()))
            return true;
    }
    return false;
}

// Lists the open folder until a subfolder that can be entered turns up, or
// for at most that many batches (then, unless the listing ends with them, it
// can't tell: nullopt).
std::optional<bool> HoldsEnterableSubfolder(HANDLE folder, const wchar_t* path, size_t batches)
{
    std::wstring entryPath(path);
    if (entryPath.back() != L'\\')
        entryPath += L'\\';
    const size_t folderLength = entryPath.size();

    alignas(8) BYTE buffer[8192];
    BOOLEAN restart = TRUE;
    for (size_t batch = 0;; ++batch) {
        IO_STATUS_BLOCK io{};
        NTSTATUS status = NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                                               FileFullDirectoryInformation, FALSE, nullptr, restart);
        restart = FALSE;
        if (!NT_SUCCESS(status))
            return false; // the end of the listing, or a folder that stopped answering
        // Entries past the bound: whether a subfolder is among them is not told.
        if (batch == batches)
            return std::nullopt;
        DirectoryQueryReply reply(buffer, std::min<size_t>(io.Information, sizeof buffer));
        while (const FILE_FULL_DIR_INFORMATION* entry = reply.Next()) {
            std::wstring_view name = EntryName(*entry);
            if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPlainName(name) && !IsDotEntry(name) &&
                (IsLinkEntry(entry->FileAttributes, entry->EaSize) ||
                 CanEnterListedFolder(folder, entryPath, folderLength, name)))
                return true; // a link is an item of its own, shown without being opened
        }
        if (!reply.IsIntact())
            return false; // a reply that does not hold together ends the listing, as a failed one
    }
}

} // namespace

bool CanOpenAsCurrentDirectory(const wchar_t* path)
{
    if (!path || !IsFullPath(path) || !FitsCurrentDirectoryLimit(path))
        return false;
    UniqueKernelHandle folder;
    return OpenFullPath(path, FILE_TRAVERSE | SYNCHRONIZE, folder);
}

FolderProbe ProbeFolder(const wchar_t* path, size_t batches)
{
    if (!path || !IsFullPath(path) || !FitsCurrentDirectoryLimit(path))
        return {};
    if (Win32RenamesLastName(path))
        return FolderProbe{CanOpenAsCurrentDirectory(path), ListsEnterableSubfolder(path)};
    UniqueKernelHandle folder;
    if (!OpenFullPath(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE, folder))
        return FolderProbe{CanOpenAsCurrentDirectory(path), false};
    const std::optional<bool> holds = HoldsEnterableSubfolder(folder.get(), path, batches);
    return FolderProbe{true, holds.value_or(false), holds.has_value()};
}
