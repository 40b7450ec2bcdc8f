#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

// One record of a change notice: the name, below the watched folder, of
// what changed, and how (FILE_ACTION_*).
struct NoticeRecord {
    std::wstring_view name;
    DWORD action = 0;
};

// Every record of a notice buffer as ReadDirectoryChangesW fills it, in
// order; the names point into the buffer. A record needs only its fixed
// fields before its name (12 bytes): the last one, for a one-letter name,
// may be 14 bytes, less than the structure's size. A name that runs past
// the buffer is cut at its end, and an offset that leads nowhere ends the
// reading.
std::vector<NoticeRecord> ReadNoticeRecords(const BYTE* buffer, DWORD bytes);
