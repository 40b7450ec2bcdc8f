#include "framework/LibrarySearch.h"

#include <windows.h>

namespace {

// Not declared for Windows 7 targets; the values are the platform's.
constexpr DWORD kSearchSystem32 = 0x00000800;         // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr int kProcessImageLoadPolicy = 10;           // PROCESS_MITIGATION_POLICY
constexpr DWORD kNoRemoteImages = 1u << 0;            // PROCESS_MITIGATION_IMAGE_LOAD_POLICY
constexpr DWORD kPreferSystem32Images = 1u << 2;

template <typename Function>
Function Kernel32(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

} // namespace

void LoadLibrariesFromSystemOnly()
{
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    if (auto setDefault = Kernel32<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories"))
        setDefault(kSearchSystem32);
    // Takes the current directory out of the older search order too.
    SetDllDirectoryW(L"");

    using SetMitigationFunction = BOOL(WINAPI*)(int, PVOID, SIZE_T);
    if (auto setMitigation = Kernel32<SetMitigationFunction>("SetProcessMitigationPolicy")) {
        DWORD imageLoad = kNoRemoteImages | kPreferSystem32Images;
        setMitigation(kProcessImageLoadPolicy, &imageLoad, sizeof imageLoad);
    }
}
