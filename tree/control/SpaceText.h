#pragma once

#include "framework/CString.h"

#include <cstdint>

// A drive's free space and capacity as a row shows them, each to three
// significant figures on 1024-based steps: "120 GB free of 500 GB".
CString DriveSpaceText(uint64_t freeBytes, uint64_t totalBytes);
