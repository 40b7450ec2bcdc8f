#pragma once

#include "framework/CString.h"

#include <cstdint>

// "%0.2f KB", "%0.2f MB" or "%0.2f GB" on 1024-based steps; empty for 0.
// An exact half of a hundredth rounds up: 128 bytes give "0.13 KB".
CString FormatSize(uint64_t total);
