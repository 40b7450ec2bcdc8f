/*
 * Checks the NTFS parsers against small buffers built by hand, so no volume has to be opened. The
 * builders return a well-formed record or boot sector, and the tests then change a few bytes to
 * see which layouts are taken and which are refused. Cases run from tables carry a description
 * that is printed on failure, as the line number alone would not tell which row failed. Numbers
 * wider than a byte are laid down low byte first, as NTFS stores them.
 */
#include "size/ntfs/NtfsFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One row of the run tests. The expected runs are compared only when valid is true, so refused
// rows leave them empty.
struct RunsCase {
    const char* what;
    std::vector<uint8_t> pairs;
    bool valid;
    std::vector<ClusterRun> runs;
};

TEST(DecodeRuns, TakesEachFormOfRunAndRefusesMalformedArrays)
{
    // The low digit of a header byte is the size of the count, the high digit the size of the
    // offset: 0x21 takes 0x18 as the count, then 0x34 0x56 as 0x5634. Offsets are signed and
    // relative to the previous run, so 0xF0 is -16 and 0x60 becomes 0x50. A sparse run (0x01) has
    // no offset and leaves the base alone: the run after it starts at 0x20 + 0x10 = 0x30.
    const RunsCase cases[] = {
        {"one run: 0x18 clusters at 0x5634", {0x21, 0x18, 0x34, 0x56, 0x00}, true, {{0x18, 0x5634}}},
        {"a second run before the first (negative offset)",
         {0x11, 0x30, 0x60, 0x11, 0x10, 0xF0, 0x00},
         true,
         {{0x30, 0x60}, {0x10, 0x50}}},
        {"a sparse run between two", {0x11, 0x04, 0x20, 0x01, 0x08, 0x11, 0x02, 0x10, 0x00}, true,
         {{0x04, 0x20}, {0x08, std::nullopt}, {0x02, 0x30}}},
        {"no terminating zero", {0x11, 0x04, 0x20}, false, {}},
        {"a field running past the array", {0x21, 0x04, 0x20, 0x00}, false, {}},
        {"a run of no clusters", {0x11, 0x00, 0x20, 0x00}, false, {}},
        {"a run before the volume's start", {0x11, 0x04, 0xF0, 0x00}, false, {}},
    };
    for (const RunsCase& runsCase : cases) {
        const auto runs = DecodeRuns(runsCase.pairs);
        ASSERT_EQ(runs.has_value(), runsCase.valid) << runsCase.what;
        if (!runs)
            continue;
        // Fatal on a mismatch, because the loop below indexes both lists by the same number.
        ASSERT_EQ(runs->size(), runsCase.runs.size()) << runsCase.what;
        for (size_t index = 0; index < runs->size(); ++index) {
            EXPECT_EQ((*runs)[index].clusters, runsCase.runs[index].clusters) << runsCase.what;
            // Both sides are optionals, so a sparse run does not pass for one at cluster 0.
            EXPECT_EQ((*runs)[index].lcn, runsCase.runs[index].lcn) << runsCase.what;
        }
    }
}

// Stores the low byte first. Nothing checks the range: at + 1 must lie inside the vector.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A 1024-byte record as it lies on disk: the update sequence number 0x1234
// at the end of both strides, the real bytes saved in the array at 0x30.
std::vector<uint8_t> RecordOnDisk()
{
    std::vector<uint8_t> record(1024);
    std::memcpy(record.data(), "FILE", 4);
    Put16(record, 4, 0x30);
    // The count includes the sequence number itself: 1 + 1024 / 512 = 3 entries.
    Put16(record, 6, 3);
    Put16(record, 0x30, 0x1234);
    Put16(record, 0x32, 0xAAAA);
    Put16(record, 0x34, 0xBBBB);
    Put16(record, 510, 0x1234);
    Put16(record, 1022, 0x1234);
    return record;
}

TEST(ApplyUpdateSequence, PutsBackEachStridesBytesAndRefusesATornRecord)
{
    std::vector<uint8_t> record = RecordOnDisk();
    ASSERT_TRUE(ApplyUpdateSequence(record));
    EXPECT_EQ(record[510] | record[511] << 8, 0xAAAA);
    EXPECT_EQ(record[1022] | record[1023] << 8, 0xBBBB);

    // Starts from a fresh record, since the call above rewrote its buffer in place.
    std::vector<uint8_t> torn = RecordOnDisk();
    Put16(torn, 1022, 0x1233); // the second stride was written by another update
    EXPECT_FALSE(ApplyUpdateSequence(torn));

    std::vector<uint8_t> miscounted = RecordOnDisk();
    // 9 entries would mean 8 strides, or 4096 bytes, against the 1024 here.
    Put16(miscounted, 6, 9); // more strides than the record has
    EXPECT_FALSE(ApplyUpdateSequence(miscounted));
}

// A sector that ParseNtfsBoot accepts; tests overwrite single fields, so a refusal comes from the
// changed field.
std::vector<uint8_t> BootSector()
{
    std::vector<uint8_t> sector(512);
    std::memcpy(sector.data() + 3, "NTFS    ", 8);
    Put16(sector, 0x0B, 512);
    sector[0x0D] = 8;                // 4 KiB clusters
    sector[0x28] = 0x00;             // 0x10000 sectors
    sector[0x2A] = 0x01;
    sector[0x30] = 4;                // $MFT at cluster 4
    // Read as a signed byte, 0xF6 is -10, hence the power of two.
    sector[0x40] = 0xF6;             // records of 2^10 bytes
    sector[0x48] = 0x78;
    sector[0x49] = 0x56;
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return sector;
}

TEST(ParseNtfsBoot, ReadsTheGeometryOfAnNtfsBootSectorOnly)
{
    const auto boot = ParseNtfsBoot(BootSector());
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->bytesPerSector, 512u);
    EXPECT_EQ(boot->bytesPerCluster, 4096u);
    EXPECT_EQ(boot->bytesPerRecord, 1024u);
    EXPECT_EQ(boot->mftCluster, 4u);
    EXPECT_EQ(boot->serialNumber, 0x5678u);

    struct Broken {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each row changes one byte. 0xF7 is -9, giving records of 512 bytes.
    for (const Broken& broken : {Broken{"another OEM id (FAT's)", 3, 'M'}, Broken{"no 0x55AA mark", 510, 0},
                                 Broken{"sectors per cluster not a power of two", 0x0D, 3},
                                 Broken{"records smaller than 1 KiB", 0x40, 0xF7},
                                 Broken{"$MFT at cluster 0", 0x30, 0}}) {
        std::vector<uint8_t> sector = BootSector();
        sector[broken.at] = broken.value;
        EXPECT_FALSE(ParseNtfsBoot(sector)) << broken.what;
    }
}

// Only the geometry NTFS can have is taken: buffers are sized by it.
TEST(ParseNtfsBoot, TakesOnlySectorsClustersAndRecordsNtfsCanHave)
{
    // The two byte fields hold the raw boot sector values, still encoded.
    struct Geometry {
        const char* what;
        uint16_t bytesPerSector;
        uint8_t sectorsPerCluster, recordSize;
        bool taken;
    };
    // 0xF4 gives 2^12 sectors of 512 bytes, or 2 MiB; 0xF3 doubles that. A small positive record
    // size counts clusters instead, so 1 with 128 sectors a cluster means 64 KiB.
    for (const Geometry& geometry : {
             Geometry{"512-byte sectors, 4 KiB clusters, 1 KiB records", 512, 8, 0xF6, true},
             Geometry{"4 KiB sectors and records", 4096, 1, 0xF4, true},
             // Past 0x80 the count is 2^(256 - count) sectors.
             Geometry{"2 MiB clusters, NTFS's largest", 512, 0xF4, 0xF6, true},
             Geometry{"4 MiB clusters", 512, 0xF3, 0xF6, false},
             Geometry{"2 GiB clusters", 512, 0xEA, 0xF6, false},
             Geometry{"256-byte sectors", 256, 16, 0xF6, false},
             Geometry{"8 KiB sectors", 8192, 1, 0xF6, false},
             Geometry{"2 KiB records", 512, 8, 0xF5, false},
             Geometry{"64 KiB records", 512, 8, 0xF0, false},
             Geometry{"records of one 64 KiB cluster", 512, 128, 1, false},
         }) {
        std::vector<uint8_t> sector = BootSector();
        Put16(sector, 0x0B, geometry.bytesPerSector);
        sector[0x0D] = geometry.sectorsPerCluster;
        sector[0x40] = geometry.recordSize;
        EXPECT_EQ(ParseNtfsBoot(sector).has_value(), geometry.taken) << geometry.what;
    }
}

TEST(RecordView, RefusesAnAttributeThatRunsPastTheRecord)
{
    std::vector<uint8_t> record(1024);
    std::memcpy(record.data(), "FILE", 4);
    Put16(record, 0x14, 0x38);    // first attribute
    Put16(record, 0x16, 1);       // in use
    Put16(record, 0x18, 0x100);   // bytes in use
    Put16(record, 0x1C, 1024);    // bytes allocated
    Put16(record, 0x38, 0x10);    // $STANDARD_INFORMATION
    // 0x38 + 0x400 ends at 0x438, far beyond the 0x100 in use.
    Put16(record, 0x3C, 0x400);   // longer than the bytes in use
    EXPECT_FALSE(RecordView::Parse(record));

    // The attribute now ends at 0x38 + 0x18 = 0x50, exactly where the end marker goes.
    Put16(record, 0x3C, 0x18);    // a resident attribute with an empty value
    Put16(record, 0x38 + 0x14, 0x18);
    // The marker is four bytes wide, so it takes two writes.
    Put16(record, 0x50, 0xFFFF);  // the end marker
    Put16(record, 0x52, 0xFFFF);
    const auto view = RecordView::Parse(record);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->Attributes().size(), 1u);
    EXPECT_EQ(view->Attributes()[0].type, 0x10u);
}

} // namespace
