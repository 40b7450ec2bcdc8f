#pragma once

#include "framework/CString.h"

#include <cstdint>

// One cached folder of the size engine.
struct SizeEntry {
    CString path;          // exactly as it came in the selected-path list
    uint64_t size = 0;     // meaningful only while measured is set
    bool active = true;    // takes part in the total
    bool measured = false; // size holds one complete walk of the folder
};
