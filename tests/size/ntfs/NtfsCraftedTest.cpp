// Hostile volumes: the fixture volume (K:'s raw volume, see
// tests/support/ntfs_fixture.py) with a few of its bytes changed, read from
// memory. Whatever the bytes claim, the read ends in a table or a refusal,
// without reading or holding more than the volume really has.
#include "size/ntfs/NtfsFormat.h"
#include "size/ntfs/NtfsTable.h"
#include "size/ntfs/RawVolume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A volume in memory that keeps which of its 4 KiB blocks were read.
class MemoryVolume : public VolumeSource {
public:
    explicit MemoryVolume(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)), blocksRead(m_bytes.size() / 4096) {}
    bool Read(uint64_t offset, void* buffer, uint32_t length) override
    {
        if (offset > m_bytes.size() || length > m_bytes.size() - offset)
            return false;
        std::memcpy(buffer, m_bytes.data() + offset, length);
        bytesRead += length;
        for (uint64_t block = offset / 4096; block < (offset + length + 4095) / 4096 && block < blocksRead.size(); ++block)
            blocksRead[block] = true;
        return true;
    }
    bool Length(uint64_t& bytes) override
    {
        bytes = m_bytes.size();
        return true;
    }
private:
    std::vector<uint8_t> m_bytes;

public:
    uint64_t bytesRead = 0;
    std::vector<bool> blocksRead;
};

const std::vector<uint8_t>& FixtureImage()
{
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> bytes;
        RawVolume volume;
        uint64_t length = 0;
        if (!volume.Open(L'K') || !volume.Length(length))
            return bytes;
        bytes.resize(static_cast<size_t>(length));
        for (uint64_t at = 0; at < length; at += 1u << 20) {
            const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(1u << 20, length - at));
            if (!volume.Read(at, bytes.data() + at, piece))
                return std::vector<uint8_t>{};
        }
        return bytes;
    }();
    return image;
}

void Put(std::span<uint8_t> bytes, size_t at, uint64_t value, size_t size)
{
    for (size_t index = 0; index < size; ++index)
        bytes[at + index] = static_cast<uint8_t>(value >> (8 * index));
}

uint64_t Get(std::span<const uint8_t> bytes, size_t at, size_t size)
{
    uint64_t value = 0;
    for (size_t index = 0; index < size; ++index)
        value |= static_cast<uint64_t>(bytes[at + index]) << (8 * index);
    return value;
}

// The offset of the first attribute of this type in a record whose update
// sequence is undone, or 0.
size_t AttributeAt(std::span<const uint8_t> record, uint32_t type)
{
    for (size_t at = Get(record, 0x14, 2); at + 8 <= record.size();) {
        const uint64_t found = Get(record, at, 4);
        const uint64_t length = Get(record, at + 4, 4);
        if (found == 0xFFFFFFFF || length < 0x18)
            return 0;
        if (found == type)
            return at;
        at += length;
    }
    return 0;
}

// A non-resident attribute in place of the one at this offset: its header,
// lengths and one run of clusters (at lcn, or sparse without one). The
// attribute keeps its length, which must hold the new form.
void MakeNonResident(std::span<uint8_t> record, size_t at, uint64_t bytes, uint64_t clusterBytes,
                     std::optional<uint32_t> lcn)
{
    const uint64_t clusters = bytes / clusterBytes;
    ASSERT_GE(Get(record, at + 4, 4), 0x48u) << "no room for the non-resident form";
    ASSERT_LT(clusters, 1u << 16);
    record[at + 8] = 1;     // non-resident
    record[at + 9] = 0;     // unnamed
    Put(record, at + 0x0A, 0x40, 2);
    Put(record, at + 0x0C, 0, 2);
    Put(record, at + 0x10, 0, 8);
    Put(record, at + 0x18, clusters - 1, 8);
    Put(record, at + 0x20, 0x40, 2);
    Put(record, at + 0x22, 0, 6);
    for (size_t size : {0x28, 0x30, 0x38})
        Put(record, at + size, bytes, 8);
    ASSERT_LT(lcn.value_or(0), 1u << 23);
    const uint32_t start = lcn.value_or(0);
    const uint8_t runs[] = {static_cast<uint8_t>(lcn ? 0x32 : 0x02), static_cast<uint8_t>(clusters),
                            static_cast<uint8_t>(clusters >> 8), static_cast<uint8_t>(start),
                            static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start >> 16), 0};
    std::memcpy(record.data() + at + 0x40, runs, sizeof runs);
    record[at + 0x40 + (lcn ? 6 : 3)] = 0;
}

struct Volume {
    std::vector<uint8_t> image = FixtureImage();
    NtfsBoot boot;

    Volume()
    {
        const auto parsed = ParseNtfsBoot({image.data(), 512});
        if (parsed)
            boot = *parsed;
    }

    // Changes one record with its update sequence undone, then puts the
    // sequence back as it is on disk.
    void EditRecord(uint64_t at, const std::function<void(std::span<uint8_t>)>& change)
    {
        std::span<uint8_t> record(image.data() + at, boot.bytesPerRecord);
        ASSERT_TRUE(ApplyUpdateSequence(record));
        change(record);
        ASSERT_TRUE(ProtectUpdateSequence(record));
    }

    // The first record in use that holds an attribute of this type (past
    // the metafiles), with its update sequence undone to look.
    uint64_t RecordWith(uint32_t type)
    {
        const uint64_t mft = boot.mftCluster * boot.bytesPerCluster;
        for (uint64_t at = 0; at + boot.bytesPerRecord <= image.size(); at += 512) {
            if (at >= mft && at < mft + 16 * boot.bytesPerRecord)
                continue;
            if (std::memcmp(image.data() + at, "FILE", 4) != 0 || !(Get(image, at + 0x16, 2) & 1))
                continue;
            std::vector<uint8_t> copy(image.begin() + at, image.begin() + at + boot.bytesPerRecord);
            if (ApplyUpdateSequence(copy) && AttributeAt(copy, type))
                return at;
        }
        return 0;
    }

    TableOutcome Read(NtfsTable& table, uint64_t& bytesRead, std::vector<bool>* blocksRead = nullptr)
    {
        MemoryVolume volume(image);
        std::atomic<bool> cancel{false};
        std::atomic<bool> stop{false};
        const TableOutcome outcome = table.Read(volume, cancel, stop);
        bytesRead = volume.bytesRead;
        if (blocksRead)
            *blocksRead = volume.blocksRead;
        return outcome;
    }
};

class NtfsCrafted : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_FALSE(FixtureImage().empty()) << "K:'s raw volume could not be read";
        NtfsTable table;
        ASSERT_EQ(Volume().Read(table, cleanBytes, &cleanBlocks), TableOutcome::Read);
    }

    // Of the blocks from this cluster on, how many bytes a crafted read
    // touched that the read of the volume as made did not: those only the
    // claim can have sent it to.
    uint64_t NewlyTouched(const std::vector<bool>& read, uint32_t lcn, uint64_t bytes, uint32_t clusterBytes) const
    {
        uint64_t touched = 0;
        const size_t first = size_t{lcn} * (clusterBytes / 4096);
        for (size_t block = first; block < first + bytes / 4096 && block < read.size(); ++block)
            touched += read[block] && !cleanBlocks[block] ? 4096 : 0;
        return touched;
    }

    // What a read of the volume as it was made reads.
    uint64_t cleanBytes = 0;
    std::vector<bool> cleanBlocks;
};

// A boot sector and $MFT that claim two billion records (a 2 TiB table on
// an 8 TiB volume) on a volume of 48 MiB: nothing is sized from the claim.
TEST_F(NtfsCrafted, ATableClaimedLongerThanTheDeviceIsRefusedBeforeAnythingIsSizedByIt)
{
    Volume volume;
    Put(volume.image, 0x28, uint64_t{1} << 34, 8);
    const uint64_t mft = volume.boot.mftCluster * volume.boot.bytesPerCluster;
    volume.EditRecord(mft, [&](std::span<uint8_t> record) {
        const size_t data = AttributeAt(record, 0x80);
        ASSERT_NE(data, 0u);
        const size_t runsAt = data + Get(record, data + 0x20, 2);
        const auto runs = DecodeRuns(record.subspan(runsAt, Get(record, data + 4, 4) - Get(record, data + 0x20, 2)));
        ASSERT_TRUE(runs && !runs->empty() && runs->front().lcn);
        const uint64_t clusters = (uint64_t{1} << 41) / volume.boot.bytesPerCluster;
        Put(record, data + 0x18, clusters - 1, 8);
        for (size_t size : {0x28, 0x30, 0x38})
            Put(record, data + size, uint64_t{1} << 41, 8);
        // One run of all those clusters where the table starts.
        const uint8_t pairs[] = {0x34, static_cast<uint8_t>(clusters), static_cast<uint8_t>(clusters >> 8),
                                 static_cast<uint8_t>(clusters >> 16), static_cast<uint8_t>(clusters >> 24),
                                 static_cast<uint8_t>(*runs->front().lcn), static_cast<uint8_t>(*runs->front().lcn >> 8),
                                 static_cast<uint8_t>(*runs->front().lcn >> 16), 0};
        std::memcpy(record.data() + runsAt, pairs, sizeof pairs);
    });
    NtfsTable table;
    uint64_t bytesRead = 0;
    EXPECT_EQ(volume.Read(table, bytesRead), TableOutcome::Damaged);
    EXPECT_EQ(table.Records(), 0u);
    EXPECT_LE(table.PeakBytes(), kMemoryAllowance) << "something was sized by the claim";
}

// The root's record marked unused, as a device that reads as zeros leaves
// it: a table with no root is no volume's.
TEST_F(NtfsCrafted, ATableWhoseRootIsNotInUseIsRefused)
{
    Volume volume;
    const uint64_t mft = volume.boot.mftCluster * volume.boot.bytesPerCluster;
    volume.EditRecord(mft + 5 * uint64_t{volume.boot.bytesPerRecord},
                      [](std::span<uint8_t> record) { Put(record, 0x16, Get(record, 0x16, 2) & ~uint64_t{1}, 2); });
    NtfsTable table;
    uint64_t bytesRead = 0;
    EXPECT_EQ(volume.Read(table, bytesRead), TableOutcome::Damaged);
    EXPECT_EQ(table.Records(), 0u);
}

// The first record in use with an attribute of this type, its attribute
// made non-resident and claiming this many bytes from cluster 1 on; what the
// read then gives, and how many bytes of those clusters it read that the
// read of the volume as made did not (only the claim can send it there).
struct ClaimRead {
    TableOutcome outcome;
    uint64_t claimedBytesRead;
    size_t records;
};

ClaimRead ReadWithClaim(const NtfsCrafted& test, uint32_t type, uint64_t bytes)
{
    Volume volume;
    const uint64_t at = volume.RecordWith(type);
    EXPECT_NE(at, 0u) << "the fixture has no attribute of type " << type;
    constexpr uint32_t lcn = 1;
    volume.EditRecord(at, [&](std::span<uint8_t> record) {
        MakeNonResident(record, AttributeAt(record, type), bytes, volume.boot.bytesPerCluster, lcn);
    });
    NtfsTable table;
    uint64_t bytesRead = 0;
    std::vector<bool> blocks;
    const TableOutcome outcome = volume.Read(table, bytesRead, &blocks);
    return {outcome, test.NewlyTouched(blocks, lcn, bytes, volume.boot.bytesPerCluster), table.Records()};
}

// Reparse data outside its record that claims 16 MiB: only the tag's sector
// is read, not the 16 MiB, one cluster a call.
TEST_F(NtfsCrafted, AReparsePointClaimingMegabytesIsReadOnlyForItsTag)
{
    EXPECT_LE(ReadWithClaim(*this, 0xC0, 16u << 20).claimedBytesRead, 4096u)
        << "more of the claimed reparse data was read than its tag";
}

// An attribute list that claims 8 MiB, past the 256 KiB NTFS lets a list
// have: refused without a byte of it read.
TEST_F(NtfsCrafted, AnAttributeListClaimingMegabytesIsRefusedUnread)
{
    const ClaimRead read = ReadWithClaim(*this, 0x20, 8u << 20);
    EXPECT_NE(read.outcome, TableOutcome::Read);
    EXPECT_EQ(read.claimedBytesRead, 0u) << "the list was read";
    EXPECT_EQ(read.records, 0u);
}

// Geometry NTFS can't have, on the volume itself: clusters of 4 MiB.
TEST_F(NtfsCrafted, ClustersLargerThanNtfsHasAreRefused)
{
    Volume volume;
    volume.image[0x0D] = 0xF3; // 2^13 sectors of 512 bytes a cluster
    NtfsTable table;
    uint64_t bytesRead = 0;
    EXPECT_EQ(volume.Read(table, bytesRead), TableOutcome::NotNtfs);
    EXPECT_LE(bytesRead, 4096u);
}

} // namespace
