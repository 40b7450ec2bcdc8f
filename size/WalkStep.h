#pragma once

#include <windows.h>

// What the walk does with one listed entry.
enum class WalkStep { PassOver, Enter, Add };

// Links (symbolic links, junctions, mount points: reparse tags that redirect
// to another name, or tags the platform does not report) are never followed,
// so the walk cannot loop or count a folder twice. Every other reparse point
// (cloud files, deduplicated and OS-compressed files, projected folders) is
// an ordinary entry. A cloud item that exists only on its server is passed
// over: listing a folder of that kind can make the sync engine fetch it, and
// a file's remote data takes no space on this machine.
WalkStep WalkStepOf(const WIN32_FIND_DATAW& entry);
// The same rule from an entry's attributes and reparse tag, wherever they
// were read (a volume's file table, say).
WalkStep WalkStepOf(DWORD attributes, DWORD reparseTag);

// Whether the folder at a full path is itself a link, as its parent lists
// it; the link is not opened to find out. A drive or share root has no
// parent listing and is no link.
bool IsLinkFolder(const wchar_t* path);
