/*
 * Answers DPI questions through user32's per-DPI functions where they exist, and otherwise scales
 * the system's own values by dpi over SystemDpi(). Each function is looked up on first use and its
 * pointer kept in a static, null when absent. The menu row height builds on the rest: the font's
 * line plus padding, with the system's row as the lower limit.
 */
#include "framework/Dpi.h"

#include "framework/UniqueHandle.h"

namespace {

// Found at run time: Windows 7 and 8 lack both.
template <typename Function>
Function User32(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi()
{
    const UniqueScreenDC screen(GetDC(nullptr));
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

// The system's menu font as made for dpi: asked for that DPI where the
// platform can (Windows 10 1607 and later), else scaled from the system's.
LOGFONTW MenuFontForDpi(UINT dpi)
{
    using ParametersForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const auto parametersForDpi = User32<ParametersForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (parametersForDpi && parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics.lfMenuFont;
    LOGFONTW font{};
    // Stands in when the metrics cannot be read. It counts as a height at the system's DPI and is
    // scaled below like a real one: from 96 to 144 DPI, -12 becomes -18.
    font.lfHeight = -12;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMenuFont;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return font;
}

} // namespace

UINT DpiOfWindow(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        // Zero means the window handle was not valid; the system's DPI then answers.
        if (UINT dpi = getDpiForWindow(window))
            return dpi;
    }
    return SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi)
{
    using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
    static const auto getSystemMetricsForDpi = User32<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    if (getSystemMetricsForDpi)
        return getSystemMetricsForDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

int MenuRowHeightForDpi(UINT dpi)
{
    const LONG fontHeight = MenuFontForDpi(dpi).lfHeight;
    // A negative height is the characters' own, without the line's leading.
    const int lineHeight = fontHeight < 0 ? MulDiv(-fontHeight, 4, 3) : static_cast<int>(fontHeight);
    // At 96 DPI a font height of -12 gives a line of 16 and a row of 16 + 8 = 24.
    const int row = lineHeight + ScaleForDpi(8, dpi);
    const int systemRow = SystemMetricForDpi(SM_CYMENU, dpi);
    return row > systemRow ? row : systemRow;
}
