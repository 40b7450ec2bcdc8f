#pragma once

#include <windows.h>

#include <string>

// Puts text on the clipboard as Unicode text, owned by owner; false when the
// clipboard could not be opened or took nothing.
bool CopyTextToClipboard(HWND owner, const std::wstring& text);
