#pragma once

#include <string>
#include <string_view>

// The forms a path takes here, in one place: a drive's root, a drive path,
// a full path, and the extended-length form that the file functions take
// past MAX_PATH. A drive letter read from a path is upper-cased.

// The drive letter of a drive path ("k:\Docs\" gives 'K'), or 0 for any
// other form ("K:" alone, a UNC path, a relative one).
wchar_t DriveLetterOf(std::wstring_view path);

// "C:" or "C:\".
bool IsDriveRoot(std::wstring_view path);

// Whether a folder path (with or without its final backslash, plain or
// extended-length) names the root of a volume: a drive ("C:\") or a share
// ("\\server\share\"). Only such a root can hold nothing at all.
bool IsVolumeRoot(std::wstring_view folder);

// A drive path ("C:\..." or "C:/...") or a UNC one ("\\server\..."): not
// relative to a current directory or drive.
bool IsFullPath(std::wstring_view path);

// "K:\" and "K:" for 'K'; and "\\.\K:", the volume itself.
std::wstring DriveRoot(wchar_t letter);
std::wstring DriveName(wchar_t letter);
std::wstring VolumeDevicePath(wchar_t letter);

// "\\?\" before a drive path, "\\?\UNC\" in place of the "\\" of a UNC path.
// A path already in that form, or a relative one, is returned as it is.
std::wstring ExtendedLengthPath(std::wstring_view path);

// A drive path in extended-length form loses its "\\?\"; any other path is
// returned as it is.
std::wstring_view WithoutExtendedPrefix(std::wstring_view path);
