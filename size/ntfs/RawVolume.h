#pragma once

#include "framework/UniqueHandle.h"
#include "size/ntfs/NtfsTable.h"

// A drive letter's volume read as bytes ("\\.\K:"). Windows lets only an
// elevated user open it; for anyone else Open fails and nothing else
// changes. Reads that are not sector-aligned fail there too, which is the
// caller's to avoid (NtfsTable's reads are aligned).
class RawVolume : public VolumeSource {
public:
    bool Open(wchar_t driveLetter);
    bool Read(uint64_t offset, void* buffer, uint32_t length) override;
    bool Length(uint64_t& bytes) override;

private:
    UniqueFileHandle m_volume;
};
