#pragma once

#include <windows.h>

#include <functional>
#include <optional>

// What the main window keeps between runs, for each user, under
// HKCU\Software\quarvel: where and how big it last was (its restored
// rectangle, at the DPI it was shown at), whether it was maximised, and
// whether Sort by Size was on.
struct WindowSettings {
    std::optional<RECT> rect;
    UINT dpi = 0;
    bool maximized = false;
    bool sortBySize = false;
};

// Where a user's settings are kept, under HKEY_CURRENT_USER.
inline constexpr wchar_t kWindowSettingsKey[] = L"Software\\quarvel";

// A missing value, one of another type or out of its range reads as not
// kept. The key is the user's own; tests that run side by side give each
// its own.
WindowSettings LoadWindowSettings(const wchar_t* keyPath = kWindowSettingsKey);
void SaveWindowSettings(const WindowSettings& settings, const wchar_t* keyPath = kWindowSettingsKey);

// Where the window opens: the kept rectangle made for the DPI it opens at,
// when it is no smaller than the window can be; its size at the default
// place (centred where the default rectangle is) when no monitor shows
// enough of it; the default rectangle when nothing usable was kept.
RECT WindowRectToOpen(const WindowSettings& kept, UINT dpi, SIZE minimum, const RECT& defaultRect,
                      const std::function<bool(const RECT&)>& onSomeMonitor);

// Whether a monitor shows a good part of the rectangle: its caption's
// middle, by which it can be moved.
bool CaptionOnSomeMonitor(const RECT& rect);
