#pragma once

#include <cstdint>

// What the walk does with one listed entry.
enum class WalkStep { PassOver, Enter, Add };

constexpr uint32_t kDirectoryAttribute = 0x00000010; // FILE_ATTRIBUTE_DIRECTORY

// Links (symbolic links, junctions, mount points: reparse tags that redirect
// to another name, or tags the platform does not report) are never followed,
// so the walk cannot loop or count a folder twice. Every other reparse point
// (cloud files, deduplicated and OS-compressed files, projected folders) is
// an ordinary entry. A cloud item that exists only on its server is passed
// over: listing a folder of that kind can make the sync engine fetch it, and
// a file's remote data takes no space on this machine. From an entry's
// attributes and reparse tag, wherever they were read (a listing, a
// volume's file table).
WalkStep WalkStepOf(uint32_t attributes, uint32_t reparseTag);
