#include "size/ntfs/RawVolume.h"

#include "framework/PathForms.h"

#include <winioctl.h>

bool RawVolume::Open(wchar_t driveLetter)
{
    // Others keep reading and writing the volume while its table is read.
    m_volume.reset(CreateFileW(VolumeDevicePath(driveLetter).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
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

// A volume says its length through the disk's control code; a volume that
// is an image file (Wine maps raw volumes so in tests) through its size.
bool RawVolume::Length(uint64_t& bytes)
{
    GET_LENGTH_INFORMATION length{};
    DWORD returned = 0;
    if (DeviceIoControl(m_volume.get(), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length, &returned,
                        nullptr) &&
        returned == sizeof length && length.Length.QuadPart > 0) {
        bytes = static_cast<uint64_t>(length.Length.QuadPart);
        return true;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_volume.get(), &size) || size.QuadPart <= 0)
        return false;
    bytes = static_cast<uint64_t>(size.QuadPart);
    return true;
}
