#pragma once

#include <windows.h>

// The DPI that layouts and images are made for at 100 % scaling.
constexpr UINT kDefaultDpi = 96;

// A length given in pixels at 96 DPI, at dpi.
inline int ScaleForDpi(int pixels, UINT dpi)
{
    return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

// The DPI of the monitor the window is on, where the platform can say
// (Windows 10 1607 and later); the system's DPI before that.
UINT DpiOfWindow(HWND window);

// A system metric at dpi, where the platform can say (Windows 10 1607 and
// later); before that the metric at the system's DPI, scaled.
int SystemMetricForDpi(int index, UINT dpi);

// The height of one text entry of a popup menu at dpi, rounded up: the
// menu font's line with room above and below, never less than the system's
// menu row.
int MenuRowHeightForDpi(UINT dpi);
