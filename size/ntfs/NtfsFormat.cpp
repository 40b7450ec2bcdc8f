#include "size/ntfs/NtfsFormat.h"

#include <cstring>

namespace {

constexpr size_t kStride = 512;

bool IsPowerOfTwo(uint64_t value) { return value && !(value & (value - 1)); }

// The sizes of a record or cluster that a boot sector gives as a count of
// clusters, or as a negative power of two of bytes.
std::optional<uint32_t> SizeFromClusterCount(int8_t count, uint32_t bytesPerCluster)
{
    if (count < 0) {
        const int shift = -count;
        if (shift > 31)
            return std::nullopt;
        return 1u << shift;
    }
    const uint64_t bytes = static_cast<uint64_t>(count) * bytesPerCluster;
    if (bytes == 0 || bytes > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

uint64_t ReadSized(const uint8_t* bytes, size_t size, bool isSigned)
{
    uint64_t value = 0;
    for (size_t index = 0; index < size; ++index)
        value |= static_cast<uint64_t>(bytes[index]) << (8 * index);
    if (isSigned && size < 8 && (bytes[size - 1] & 0x80))
        value |= ~0ull << (8 * size);
    return value;
}

} // namespace

bool ReadU16(std::span<const uint8_t> bytes, size_t offset, uint16_t& out)
{
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return false;
    out = static_cast<uint16_t>(ReadSized(bytes.data() + offset, 2, false));
    return true;
}

bool ReadU32(std::span<const uint8_t> bytes, size_t offset, uint32_t& out)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return false;
    out = static_cast<uint32_t>(ReadSized(bytes.data() + offset, 4, false));
    return true;
}

bool ReadU64(std::span<const uint8_t> bytes, size_t offset, uint64_t& out)
{
    if (offset > bytes.size() || bytes.size() - offset < 8)
        return false;
    out = ReadSized(bytes.data() + offset, 8, false);
    return true;
}

std::optional<NtfsBoot> ParseNtfsBoot(std::span<const uint8_t> sector)
{
    if (sector.size() < 512 || std::memcmp(sector.data() + 3, "NTFS    ", 8) != 0 || sector[510] != 0x55 ||
        sector[511] != 0xAA)
        return std::nullopt;
    NtfsBoot boot;
    uint16_t bytesPerSector = 0;
    ReadU16(sector, 0x0B, bytesPerSector);
    boot.bytesPerSector = bytesPerSector;
    if (boot.bytesPerSector < kSmallestSector || boot.bytesPerSector > kLargestSector ||
        !IsPowerOfTwo(boot.bytesPerSector))
        return std::nullopt;
    // Above 0x80 the count is a negative power of two (clusters past 64 KiB).
    const uint8_t sectorsPerCluster = sector[0x0D];
    uint64_t cluster = 0;
    if (sectorsPerCluster > 0x80) {
        const int shift = 256 - sectorsPerCluster;
        if (shift > 24)
            return std::nullopt;
        cluster = static_cast<uint64_t>(boot.bytesPerSector) << shift;
    } else {
        cluster = static_cast<uint64_t>(boot.bytesPerSector) * sectorsPerCluster;
    }
    if (!IsPowerOfTwo(cluster) || cluster > kLargestCluster)
        return std::nullopt;
    boot.bytesPerCluster = static_cast<uint32_t>(cluster);
    const auto record = SizeFromClusterCount(static_cast<int8_t>(sector[0x40]), boot.bytesPerCluster);
    if (!record || (*record != 1024 && *record != 4096))
        return std::nullopt;
    boot.bytesPerRecord = *record;
    ReadU64(sector, 0x28, boot.totalSectors);
    ReadU64(sector, 0x30, boot.mftCluster);
    ReadU64(sector, 0x48, boot.serialNumber);
    const uint64_t clusters = boot.totalSectors / (boot.bytesPerCluster / boot.bytesPerSector);
    if (boot.mftCluster == 0 || boot.mftCluster >= clusters)
        return std::nullopt;
    return boot;
}

namespace {

// The record's update sequence array, when it fits the record: the number
// itself, then one saved pair per stride, all within the first stride.
uint8_t* UpdateSequenceArray(std::span<uint8_t> record, uint16_t& arrayCount)
{
    uint16_t arrayOffset = 0;
    if (!ReadU16(record, 4, arrayOffset) || !ReadU16(record, 6, arrayCount))
        return nullptr;
    if (record.size() % kStride || arrayCount != record.size() / kStride + 1 || arrayOffset % 2 ||
        arrayOffset + size_t{2} * arrayCount > kStride - 2)
        return nullptr;
    return record.data() + arrayOffset;
}

} // namespace

bool ApplyUpdateSequence(std::span<uint8_t> record)
{
    uint16_t arrayCount = 0;
    const uint8_t* sequence = UpdateSequenceArray(record, arrayCount);
    if (!sequence)
        return false;
    for (size_t stride = 1; stride < arrayCount; ++stride) {
        uint8_t* tail = record.data() + stride * kStride - 2;
        if (tail[0] != sequence[0] || tail[1] != sequence[1])
            return false;
        tail[0] = sequence[2 * stride];
        tail[1] = sequence[2 * stride + 1];
    }
    return true;
}

bool ProtectUpdateSequence(std::span<uint8_t> record)
{
    uint16_t arrayCount = 0;
    uint8_t* sequence = UpdateSequenceArray(record, arrayCount);
    if (!sequence)
        return false;
    for (size_t stride = 1; stride < arrayCount; ++stride) {
        uint8_t* tail = record.data() + stride * kStride - 2;
        sequence[2 * stride] = tail[0];
        sequence[2 * stride + 1] = tail[1];
        tail[0] = sequence[0];
        tail[1] = sequence[1];
    }
    return true;
}

std::optional<std::vector<ClusterRun>> DecodeRuns(std::span<const uint8_t> pairs)
{
    std::vector<ClusterRun> runs;
    uint64_t lcn = 0;
    size_t at = 0;
    while (at < pairs.size() && pairs[at] != 0) {
        const size_t lengthSize = pairs[at] & 0x0F;
        const size_t offsetSize = pairs[at] >> 4;
        ++at;
        if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8 || pairs.size() - at < lengthSize + offsetSize)
            return std::nullopt;
        ClusterRun run;
        run.clusters = ReadSized(pairs.data() + at, lengthSize, false);
        at += lengthSize;
        if (run.clusters == 0 || run.clusters > (1ull << 48))
            return std::nullopt;
        if (offsetSize) {
            // Each offset is relative to the previous run's start.
            lcn += ReadSized(pairs.data() + at, offsetSize, true);
            at += offsetSize;
            if (lcn >= (1ull << 48))
                return std::nullopt;
            run.lcn = lcn;
        }
        runs.push_back(run);
    }
    if (at >= pairs.size())
        return std::nullopt; // no terminating zero within the attribute
    return runs;
}

std::optional<RecordView> RecordView::Parse(std::span<const uint8_t> record)
{
    if (record.size() < 48 || std::memcmp(record.data(), "FILE", 4) != 0)
        return std::nullopt;
    RecordView view;
    uint16_t firstAttribute = 0;
    uint32_t bytesInUse = 0;
    uint32_t bytesAllocated = 0;
    ReadU16(record, 0x10, view.m_sequence);
    ReadU16(record, 0x14, firstAttribute);
    ReadU16(record, 0x16, view.m_flags);
    ReadU32(record, 0x18, bytesInUse);
    ReadU32(record, 0x1C, bytesAllocated);
    ReadU64(record, 0x20, view.m_base);
    if (bytesAllocated != record.size() || bytesInUse > bytesAllocated || firstAttribute % 8 ||
        firstAttribute < 0x30 || firstAttribute >= bytesInUse)
        return std::nullopt;
    const std::span<const uint8_t> used = record.first(bytesInUse);
    size_t at = firstAttribute;
    for (;;) {
        uint32_t type = 0;
        if (!ReadU32(used, at, type))
            return std::nullopt;
        if (type == static_cast<uint32_t>(NtfsAttribute::End))
            break;
        uint32_t length = 0;
        if (!ReadU32(used, at + 4, length) || length < 0x18 || length % 8 || length > used.size() - at)
            return std::nullopt;
        const std::span<const uint8_t> bytes = used.subspan(at, length);
        AttributeView attribute;
        attribute.type = type;
        attribute.resident = bytes[8] == 0;
        attribute.nameLength = bytes[9];
        uint16_t nameOffset = 0;
        ReadU16(bytes, 0x0A, nameOffset);
        if (attribute.nameLength && nameOffset + size_t{2} * attribute.nameLength > length)
            return std::nullopt;
        if (attribute.resident) {
            uint32_t valueLength = 0;
            uint16_t valueOffset = 0;
            ReadU32(bytes, 0x10, valueLength);
            ReadU16(bytes, 0x14, valueOffset);
            if (valueOffset > length || valueLength > length - valueOffset)
                return std::nullopt;
            attribute.value = bytes.subspan(valueOffset, valueLength);
        } else {
            uint16_t runsOffset = 0;
            if (!ReadU64(bytes, 0x10, attribute.lowestVcn) || !ReadU64(bytes, 0x18, attribute.highestVcn) ||
                !ReadU16(bytes, 0x20, runsOffset) || !ReadU64(bytes, 0x28, attribute.allocatedSize) ||
                !ReadU64(bytes, 0x30, attribute.dataSize) || !ReadU64(bytes, 0x38, attribute.initializedSize) ||
                runsOffset >= length)
                return std::nullopt;
            attribute.runs = bytes.subspan(runsOffset);
        }
        view.m_attributes.push_back(attribute);
        at += length;
    }
    return view;
}

std::optional<std::vector<ListEntry>> ParseAttributeList(std::span<const uint8_t> list)
{
    std::vector<ListEntry> entries;
    size_t at = 0;
    while (at < list.size()) {
        ListEntry entry;
        uint16_t length = 0;
        if (!ReadU32(list, at, entry.type) || !ReadU16(list, at + 4, length) || length < 0x1A || length % 8 ||
            length > list.size() - at || !ReadU64(list, at + 0x10, entry.segment))
            return std::nullopt;
        entry.nameLength = list[at + 6];
        entries.push_back(entry);
        at += length;
    }
    return entries;
}
