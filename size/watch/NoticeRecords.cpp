/*
 * Turns the raw bytes of a change notice into names and actions, stepping from record to record by
 * the offset each one carries.
 */
#include "size/watch/NoticeRecords.h"

#include <cstddef>
#include <cstring>

std::vector<NoticeRecord> ReadNoticeRecords(const BYTE* buffer, DWORD bytes)
{
    constexpr size_t kFixed = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    std::vector<NoticeRecord> records;
    for (size_t offset = 0; offset + kFixed <= bytes;) {
        DWORD next = 0, action = 0, nameBytes = 0;
        std::memcpy(&next, buffer + offset + offsetof(FILE_NOTIFY_INFORMATION, NextEntryOffset), sizeof next);
        std::memcpy(&action, buffer + offset + offsetof(FILE_NOTIFY_INFORMATION, Action), sizeof action);
        std::memcpy(&nameBytes, buffer + offset + offsetof(FILE_NOTIFY_INFORMATION, FileNameLength), sizeof nameBytes);
        const size_t room = bytes - offset - kFixed;
        // The length is told in bytes, the view counts characters: 10 bytes told with 7 left give
        // 3.
        const size_t length = (nameBytes < room ? nameBytes : room) / sizeof(wchar_t);
        records.push_back(NoticeRecord{
            std::wstring_view(reinterpret_cast<const wchar_t*>(buffer + offset + kFixed), length), action});
        // An offset of 0 marks the last record; without this stop the same one would be read again
        // forever.
        if (next == 0)
            break;
        offset += next;
    }
    return records;
}
