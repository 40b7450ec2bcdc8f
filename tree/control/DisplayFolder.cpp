#include "tree/control/DisplayFolder.h"
#include "framework/PathForms.h"

#include "framework/CString.h"
#include "framework/DirectoryListing.h"
#include "framework/UniqueHandle.h"
#include "framework/VisibleText.h"
#include "res/resource.h"

#include <shellapi.h>

#include <string>

namespace {

void Tell(HWND owner, UINT message, const wchar_t* path)
{
    CString text;
    text.LoadString(message);
    text += L"\n";
    text += VisibleText(path);
    MessageBoxW(owner, text, L"quarvel", MB_OK | MB_ICONWARNING);
}

// The folder opened, without delete sharing, when it is one now.
UniqueFileHandle OpenAsFolder(const wchar_t* path)
{
    UniqueFileHandle folder(CreateFileW(ExtendedLengthPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!folder || !GetFileInformationByHandle(folder.get(), &information) ||
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return UniqueFileHandle();
    return folder;
}

// Asks the shell to open the path as the Folder class. A DDE failure is
// reported after the shell has run the class's command: the browser was
// started and only the conversation with it failed, so it counts as shown
// (opening another browser would show the folder twice).
bool ShowThroughTheShell(HWND owner, const wchar_t* path)
{
    SHELLEXECUTEINFOW show{};
    show.cbSize = sizeof show;
    show.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    show.hwnd = owner;
    show.lpVerb = L"open";
    show.lpFile = path;
    show.lpClass = L"Folder";
    show.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&show) || GetLastError() == ERROR_DDE_FAIL;
}

// The system's file browser, started by its full path with the folder as
// its one argument: no shell reads the command line, and nothing found on
// the search path or in the current folder runs in its place.
bool StartFileBrowser(const wchar_t* path)
{
    std::wstring folder = path;
    // A name cannot hold a quote, so a path with one is not a folder's.
    if (folder.empty() || folder.find(L'"') != std::wstring::npos)
        return false;
    // A quoted argument must not end in a backslash, which would escape the
    // closing quote; a drive's root ("C:\") holds no space and goes bare.
    std::wstring argument;
    if (IsDriveRoot(folder)) {
        argument = folder;
    } else {
        while (folder.size() > 1 && folder.back() == L'\\')
            folder.pop_back();
        argument = L"\"" + folder + L"\"";
    }
    wchar_t windows[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    std::wstring program = windows;
    if (program.back() != L'\\')
        program += L'\\';
    program += L"explorer.exe";
    std::wstring commandLine = L"\"" + program + L"\" " + argument;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, windows, &startup,
                        &process))
        return false;
    const UniqueKernelHandle processHandle(process.hProcess);
    const UniqueKernelHandle threadHandle(process.hThread);
    return true;
}

} // namespace

void DisplayFolder(HWND owner, const wchar_t* path)
{
    const UniqueFileHandle folder = OpenAsFolder(path);
    if (!folder) {
        Tell(owner, IDS_NOT_A_FOLDER, path);
        return;
    }
    // Where the Folder class has no open command (a bare Wine prefix, a
    // damaged registry) the browser is started directly.
    if (!ShowThroughTheShell(owner, path) && !StartFileBrowser(path))
        Tell(owner, IDS_FOLDER_NOT_SHOWN, path);
}
