#pragma once

#include <cstdint>
#include <optional>

// Whether the program runs under Wine rather than Windows: for the few
// places where Wine needs a step Windows does not (its folder watches
// follow only folders opened after they began).
bool RunsUnderWine();

// Under Wine, how many inotify watches the user may hold, as the system
// says (a folder watch costs one a folder followed below it, and the user's
// other programs share them); 8,192, as many systems allow, when it can't be
// read. None on Windows, where a watch costs no such thing.
std::optional<uint64_t> InotifyWatchesAllowed();
