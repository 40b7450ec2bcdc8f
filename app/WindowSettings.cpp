#include "app/WindowSettings.h"

#include "framework/UniqueHandle.h"

#include <cstdint>

namespace {

// No window is wider or higher than this many pixels on any screen.
constexpr LONG kLargestSide = 32767;

std::optional<DWORD> ReadDword(HKEY key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void WriteDword(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG Signed(DWORD value)
{
    return static_cast<LONG>(static_cast<int32_t>(value));
}

} // namespace

WindowSettings LoadWindowSettings(const wchar_t* keyPath)
{
    WindowSettings settings;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return settings;
    const UniqueRegistryKey key(opened);
    const auto left = ReadDword(key.get(), L"WindowLeft");
    const auto top = ReadDword(key.get(), L"WindowTop");
    const auto width = ReadDword(key.get(), L"WindowWidth");
    const auto height = ReadDword(key.get(), L"WindowHeight");
    const auto dpi = ReadDword(key.get(), L"WindowDpi");
    if (left && top && width && height && dpi && *width > 0 && *height > 0 && *width <= kLargestSide &&
        *height <= kLargestSide && *dpi >= 48 && *dpi <= 960) {
        const LONG x = Signed(*left), y = Signed(*top);
        if (x > -kLargestSide && x < kLargestSide && y > -kLargestSide && y < kLargestSide) {
            settings.rect = RECT{x, y, x + static_cast<LONG>(*width), y + static_cast<LONG>(*height)};
            settings.dpi = *dpi;
        }
    }
    settings.maximized = ReadDword(key.get(), L"Maximized").value_or(0) == 1;
    settings.sortBySize = ReadDword(key.get(), L"SortBySize").value_or(0) == 1;
    return settings;
}

void SaveWindowSettings(const WindowSettings& settings, const wchar_t* keyPath)
{
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return;
    const UniqueRegistryKey key(created);
    if (settings.rect && settings.dpi) {
        const RECT& rect = *settings.rect;
        WriteDword(key.get(), L"WindowLeft", static_cast<DWORD>(rect.left));
        WriteDword(key.get(), L"WindowTop", static_cast<DWORD>(rect.top));
        WriteDword(key.get(), L"WindowWidth", static_cast<DWORD>(rect.right - rect.left));
        WriteDword(key.get(), L"WindowHeight", static_cast<DWORD>(rect.bottom - rect.top));
        WriteDword(key.get(), L"WindowDpi", settings.dpi);
    }
    WriteDword(key.get(), L"Maximized", settings.maximized ? 1 : 0);
    WriteDword(key.get(), L"SortBySize", settings.sortBySize ? 1 : 0);
}

RECT WindowRectToOpen(const WindowSettings& kept, UINT dpi, SIZE minimum, const RECT& defaultRect,
                      const std::function<bool(const RECT&)>& onSomeMonitor)
{
    if (!kept.rect || kept.dpi == 0 || dpi == 0)
        return defaultRect;
    const RECT& rect = *kept.rect;
    const int from = static_cast<int>(kept.dpi), to = static_cast<int>(dpi);
    const LONG width = MulDiv(rect.right - rect.left, to, from);
    const LONG height = MulDiv(rect.bottom - rect.top, to, from);
    if (width < minimum.cx || height < minimum.cy || width > kLargestSide || height > kLargestSide)
        return defaultRect;
    const RECT atKeptPlace{rect.left, rect.top, rect.left + width, rect.top + height};
    if (onSomeMonitor(atKeptPlace))
        return atKeptPlace;
    const LONG left = (defaultRect.left + defaultRect.right - width) / 2;
    const LONG top = (defaultRect.top + defaultRect.bottom - height) / 2;
    return RECT{left, top, left + width, top + height};
}

bool CaptionOnSomeMonitor(const RECT& rect)
{
    const LONG captionMiddle = rect.top + GetSystemMetrics(SM_CYCAPTION) / 2 + GetSystemMetrics(SM_CYFRAME);
    const RECT caption{rect.left, rect.top, rect.right, captionMiddle + 1};
    HMONITOR monitor = MonitorFromRect(&caption, MONITOR_DEFAULTTONULL);
    if (!monitor)
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    // At least a caption's height of it across, so it can be taken and moved.
    RECT shown;
    return IntersectRect(&shown, &caption, &info.rcWork) &&
           shown.right - shown.left >= GetSystemMetrics(SM_CYCAPTION) * 2;
}
