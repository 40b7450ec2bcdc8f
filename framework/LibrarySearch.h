#pragma once

// Makes this process load libraries by name from the system folder only:
// never from the program's own folder (a Downloads folder, where anyone may
// have dropped a library of the same name) nor from the current directory.
// Where the platform has it, images from remote shares are refused and
// System32's are preferred. Process-wide and for good: called first, before
// the shell, the common controls or COM load a library by name. Each call
// is found at run time, since an unpatched Windows 7 lacks some of them.
void LoadLibrariesFromSystemOnly();
