#include "size/engine/FolderChain.h"

#include "framework/PathForms.h"
#include "framework/UniqueHandle.h"

#include <windows.h>

std::optional<FolderChain> FolderChainOf(const std::wstring& path)
{
    if (!DriveLetterOf(path))
        return std::nullopt;
    FolderChain chain;
    size_t end = 3; // "K:\"
    for (;;) {
        // A link in the chain is opened as itself, never followed.
        UniqueFileHandle folder(CreateFileW(ExtendedLengthPath(path.substr(0, end)).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                            nullptr));
        BY_HANDLE_FILE_INFORMATION information;
        if (!folder || !GetFileInformationByHandle(folder.get(), &information) ||
            !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::nullopt;
        if (!chain.references.empty() && information.dwVolumeSerialNumber != chain.volumeSerial)
            return std::nullopt;
        chain.volumeSerial = information.dwVolumeSerialNumber;
        chain.references.push_back((static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
                                   information.nFileIndexLow);
        if (end >= path.size())
            return chain;
        const size_t next = path.find(L'\\', end);
        end = next == std::wstring::npos ? path.size() : next + 1;
    }
}
