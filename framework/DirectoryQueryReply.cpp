#include "framework/DirectoryQueryReply.h"

#include <cstddef>

namespace {

// Entries start at multiples of 8, as the platform aligns them; one that
// does not could not be read as the structure it claims to be.
constexpr size_t kEntryAlignment = 8;

} // namespace

const FILE_FULL_DIR_INFORMATION* DirectoryQueryReply::Next()
{
    if (m_done)
        return nullptr;
    constexpr size_t kNameOffset = offsetof(FILE_FULL_DIR_INFORMATION, FileName);
    const size_t left = m_returned > m_offset ? m_returned - m_offset : 0;
    if (m_offset % kEntryAlignment != 0 || left < kNameOffset) {
        m_done = true;
        m_intact = left == 0 && m_offset == 0; // an empty reply holds no entry and no fault
        return nullptr;
    }
    const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFORMATION*>(m_buffer + m_offset);
    const size_t nameBytes = entry->FileNameLength;
    if (nameBytes % sizeof(wchar_t) != 0 || nameBytes > left - kNameOffset) {
        m_done = true;
        m_intact = false;
        return nullptr;
    }
    const size_t next = entry->NextEntryOffset;
    if (next == 0) {
        m_done = true;
    } else if (next < kNameOffset + nameBytes || next >= left) {
        // The next entry would overlap this one or start past the reply:
        // this one is whole, the reply beyond it is not.
        m_done = true;
        m_intact = false;
    } else {
        m_offset += next;
    }
    return entry;
}

std::wstring_view EntryName(const FILE_FULL_DIR_INFORMATION& entry)
{
    return std::wstring_view(entry.FileName, entry.FileNameLength / sizeof(wchar_t));
}
