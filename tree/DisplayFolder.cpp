/*
 * Shows a folder through the shell, or warns the owner window with the path when it is not a
 * folder or the shell call fails.
 */
#include "tree/DisplayFolder.h"

#include "framework/CString.h"
#include "framework/DirectoryListing.h"
#include "framework/VisibleText.h"
#include "framework/UniqueHandle.h"
#include "res/resource.h"

#include <shellapi.h>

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
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
    UniqueFileHandle folder(CreateFileW(ExtendedLengthPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    // A plain file opens here too, so the attribute decides, read from the handle rather than by a
    // second lookup of the path.
    if (!folder || !GetFileInformationByHandle(folder.get(), &information) ||
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return UniqueFileHandle();
    return folder;
}

} // namespace

void DisplayFolder(HWND owner, const wchar_t* path)
{
    UniqueFileHandle folder = OpenAsFolder(path);
    if (!folder) {
        Tell(owner, IDS_NOT_A_FOLDER, path);
        return;
    }
    SHELLEXECUTEINFOW show{};
    show.cbSize = sizeof show;
    // NOASYNC keeps the call from returning before the shell is done, while the handle is still
    // open; NO_UI leaves a failure to the message below.
    show.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    show.hwnd = owner;
    show.lpVerb = L"open";
    show.lpFile = path;
    // Used because of SEE_MASK_CLASSNAME: a folder named "a.txt" is opened as a folder, not by its
    // extension.
    show.lpClass = L"Folder";
    show.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&show))
        Tell(owner, IDS_FOLDER_NOT_SHOWN, path);
}
