#pragma once

#include <string_view>

// The longest current directory that Windows accepts: MAX_PATH - 1
// characters, its final backslash included (one is added when missing).
constexpr size_t kMaxCurrentDirectoryLength = 259;

// Whether a full folder path passes that length rule.
bool FitsCurrentDirectoryLimit(std::wstring_view path);

// Whether the folder could become the current directory: the length rule
// and then the same open that SetCurrentDirectoryW makes (traverse access,
// a directory only). Only full paths pass. The process's current directory
// is left untouched.
bool CanOpenAsCurrentDirectory(const wchar_t* path);

// What a folder's item needs to know of it before it is inserted: whether
// it can be entered (as CanOpenAsCurrentDirectory answers), and whether it
// holds a subfolder that can be, which gives the item its expand button.
struct FolderProbe {
    bool canEnter = false;
    bool hasSubfolders = false;
    // False when the probe stopped at its bound of batches before it could
    // tell: hasSubfolders is then unknown (false).
    bool told = true;
};

// Every batch a probe may read: no bound.
constexpr size_t kWholeProbe = SIZE_MAX;

// One open that both enters and lists the folder, then a traversal open of
// each subfolder it lists, relative to that open, until one passes. A
// folder that refuses to be listed is asked with a traversal-only open: it
// can still be entered, and then holds no subfolder anyone could see.
// Only full paths pass; the process's current directory is left untouched.
// A probe of a bounded number of batches (one reply of the file system
// each) that has not found a subfolder by then tells nothing of one.
FolderProbe ProbeFolder(const wchar_t* path, size_t batches = kWholeProbe);
