#pragma once

#include "size/walk/WalkRule.h"

#include <windows.h>

// The walk's rule (WalkRule.h) for a listed entry.
WalkStep WalkStepOf(const WIN32_FIND_DATAW& entry);

// Whether the folder at a full path is itself a link, as its parent lists
// it; the link is not opened to find out. A drive or share root has no
// parent listing and is no link.
bool IsLinkFolder(const wchar_t* path);
