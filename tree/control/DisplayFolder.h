#pragma once

#include <windows.h>

// Shows the folder at a full path in the shell's file browser, and only a
// folder: the path is opened first and must be a directory on that handle,
// and the shell is asked to open it as the "Folder" class, never by the
// verbs of whatever is at the path now (a program put where the folder was
// would run; a medium's root would run its autorun). The folder's handle
// is held, without delete sharing, until the shell has it, so that it
// cannot be swapped in between. Where the shell cannot open it (the class
// has no open command), the system's file browser is started with the
// folder as its one argument. Tells the user, over owner, when it is no
// folder any more or no browser could be started.
void DisplayFolder(HWND owner, const wchar_t* path);
