#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The parts of NTFS's on-disk format that a reader of the file table needs,
// over bytes already read: each function checks every offset and length it
// is given against the bytes it has, and says so when they do not fit.

// What the boot sector says of the volume's geometry.
struct NtfsBoot {
    uint32_t bytesPerSector = 0;
    uint32_t bytesPerCluster = 0;
    uint32_t bytesPerRecord = 0;
    uint64_t totalSectors = 0;
    uint64_t mftCluster = 0;
    uint64_t serialNumber = 0;
};

// The geometry NTFS can have: sectors of 512 to 4,096 bytes, clusters of
// at most 2 MiB, records of 1 or 4 KiB. Every buffer the reader sizes from
// the volume is bounded by these.
constexpr uint32_t kSmallestSector = 512;
constexpr uint32_t kLargestSector = 4096;
constexpr uint32_t kLargestCluster = 2u << 20;

// The boot sector's fields, when it is an NTFS boot sector (OEM id
// "NTFS    ", the 0x55AA mark) with a geometry NTFS can have.
std::optional<NtfsBoot> ParseNtfsBoot(std::span<const uint8_t> sector);

// Puts back the last two bytes of each 512-byte stride of a record, which
// the update sequence array holds while the record is on disk. False when a
// stride does not end in the record's update sequence number: a torn or
// damaged record.
bool ApplyUpdateSequence(std::span<uint8_t> record);
// The inverse, for whoever writes a record (tests and the fuzzer that make
// hostile volumes): each stride's last two bytes saved into the array and
// replaced by the update sequence number. False when the record's array
// does not fit it.
bool ProtectUpdateSequence(std::span<uint8_t> record);

// One run of clusters of a non-resident attribute; lcn is absent for a
// sparse run (no clusters on disk).
struct ClusterRun {
    uint64_t clusters = 0;
    std::optional<uint64_t> lcn;
};

// The runs of a mapping-pairs array; absent when it is malformed.
std::optional<std::vector<ClusterRun>> DecodeRuns(std::span<const uint8_t> pairs);

// Attribute types the reader looks at.
enum class NtfsAttribute : uint32_t {
    StandardInformation = 0x10,
    AttributeList = 0x20,
    FileName = 0x30,
    Data = 0x80,
    ReparsePoint = 0xC0,
    End = 0xFFFFFFFF,
};

// Record header flags.
constexpr uint16_t kRecordInUse = 0x0001;
constexpr uint16_t kRecordIsDirectory = 0x0002;

// A file reference: the record number in its low 48 bits, the record's
// sequence number in its high 16.
inline uint64_t RecordOf(uint64_t reference) { return reference & 0x0000FFFFFFFFFFFFull; }
inline uint16_t SequenceOf(uint64_t reference) { return static_cast<uint16_t>(reference >> 48); }

// The $FILE_NAME namespace of a short name that exists only beside a long one.
constexpr uint8_t kDosOnlyNamespace = 2;

// One attribute of a record, as its header describes it.
struct AttributeView {
    uint32_t type = 0;
    bool resident = true;
    uint8_t nameLength = 0;
    // Resident: the value. Non-resident: empty.
    std::span<const uint8_t> value;
    // Non-resident only.
    uint64_t lowestVcn = 0;
    uint64_t highestVcn = 0;
    uint64_t allocatedSize = 0;
    uint64_t dataSize = 0;
    uint64_t initializedSize = 0;
    std::span<const uint8_t> runs;
};

// A record after its update sequence was applied: its header and its
// attributes in order.
class RecordView {
public:
    // Absent when the bytes are no "FILE" record or its header or any
    // attribute header points outside it.
    static std::optional<RecordView> Parse(std::span<const uint8_t> record);

    uint16_t Flags() const { return m_flags; }
    uint16_t Sequence() const { return m_sequence; }
    uint64_t BaseReference() const { return m_base; }
    const std::vector<AttributeView>& Attributes() const { return m_attributes; }

private:
    uint16_t m_flags = 0;
    uint16_t m_sequence = 0;
    uint64_t m_base = 0;
    std::vector<AttributeView> m_attributes;
};

// One entry of an $ATTRIBUTE_LIST: where one attribute of a file lives.
struct ListEntry {
    uint32_t type = 0;
    uint8_t nameLength = 0;
    uint64_t segment = 0; // the file reference of the record holding it
};

// The entries of an attribute list's value; absent when one is malformed.
std::optional<std::vector<ListEntry>> ParseAttributeList(std::span<const uint8_t> list);

// Little-endian reads within bounds; false when the field does not fit.
bool ReadU16(std::span<const uint8_t> bytes, size_t offset, uint16_t& out);
bool ReadU32(std::span<const uint8_t> bytes, size_t offset, uint32_t& out);
bool ReadU64(std::span<const uint8_t> bytes, size_t offset, uint64_t& out);
