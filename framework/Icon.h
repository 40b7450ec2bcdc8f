#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>

// An icon the program made itself. Icons loaded from resources with
// LoadIconW are shared and never destroyed, so they get no owner.
struct IconHandleTraits {
    using pointer = HICON;
    static pointer Invalid() { return nullptr; }
    static void Close(pointer value) { DestroyIcon(value); }
};

using UniqueIcon = UniqueHandle<IconHandleTraits>;
