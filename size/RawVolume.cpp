#include "size/RawVolume.h"

bool RawVolume::Open(wchar_t driveLetter)
{
    const wchar_t path[] = {L'\\', L'\\', L'.', L'\\', driveLetter, L':', L'\0'};
    // Others keep reading and writing the volume while its table is read.
    m_volume.reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return m_volume.is_valid();
}

bool RawVolume::Read(uint64_t offset, void* buffer, uint32_t length)
{
    // The offset travels with the read: no shared file position.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(m_volume.get(), buffer, length, &read, &at) && read == length;
}
