#pragma once

#include <windows.h>

#include <commctrl.h>

// Where an item's marks sit in its tree-view state word.
constexpr UINT kCheckBits = 0x3000;    // bits 12 and 13: the check box's image
constexpr UINT kUncheckedBit = 0x1000; // state image 1
constexpr UINT kCheckedBit = 0x2000;   // state image 2
constexpr UINT kMarkBits = kCheckBits | TVIS_BOLD;

// Only bits 12 and 13 are read: image 1 is unchecked, anything else checked.
constexpr bool CheckedIn(UINT state)
{
    return ((state >> 12) & 3) != 1;
}
