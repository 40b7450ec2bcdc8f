#include "framework/Platform.h"

#include "framework/UniqueHandle.h"

#include <windows.h>

bool RunsUnderWine()
{
    static const bool underWine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return underWine;
}

std::optional<uint64_t> InotifyWatchesAllowed()
{
    if (!RunsUnderWine())
        return std::nullopt;
    constexpr uint64_t kCommonLimit = 8192;
    // Wine shows the Unix root as Z: unless the prefix was told otherwise.
    for (const wchar_t* path : {L"\\\\?\\unix\\proc\\sys\\fs\\inotify\\max_user_watches",
                                L"Z:\\proc\\sys\\fs\\inotify\\max_user_watches"}) {
        const UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            continue;
        char text[32] = {};
        DWORD read = 0;
        const BOOL ok = ReadFile(file.get(), text, sizeof text - 1, &read, nullptr);
        uint64_t allowed = 0;
        size_t at = 0;
        for (; ok && at < read && text[at] >= '0' && text[at] <= '9' && allowed < UINT32_MAX; ++at)
            allowed = allowed * 10 + static_cast<uint64_t>(text[at] - '0');
        if (at > 0 && allowed > 0)
            return allowed;
    }
    return kCommonLimit;
}
