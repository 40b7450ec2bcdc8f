#pragma once

#include <cstddef>

// Paths fit in this many characters, terminator included: item paths, the
// folders the listing threads read and what the menu and the shell are given.
constexpr size_t kPathCapacity = 1000;
using PathBuffer = wchar_t[kPathCapacity];
