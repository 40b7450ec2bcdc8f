#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <string_view>

// The entries of one NtQueryDirectoryFile reply (FileFullDirectoryInformation,
// whose EaSize holds a reparse point's tag).
// The reply comes from a file system, maybe a server's: each entry is taken
// only when it lies wholly inside the bytes the call returned and moves
// forward, so a reply that lies about its offsets or name lengths ends the
// listing at that entry instead of being read past its end.
class DirectoryQueryReply {
public:
    DirectoryQueryReply(const BYTE* buffer, size_t returned) : m_buffer(buffer), m_returned(returned) {}

    // The next entry, or null at the reply's end or at an entry that does not
    // fit; valid as long as the buffer is.
    const FILE_FULL_DIR_INFORMATION* Next();

    // False once an entry did not fit: the listing failed there.
    bool IsIntact() const { return m_intact; }

private:
    const BYTE* const m_buffer;
    const size_t m_returned;
    size_t m_offset = 0;
    bool m_done = false;
    bool m_intact = true;
};

// The entry's name, as the reply gives it.
std::wstring_view EntryName(const FILE_FULL_DIR_INFORMATION& entry);
