#include "size/ntfs/NtfsTable.h"

#include "size/ntfs/AlignedBuffer.h"
#include "size/ntfs/NtfsFormat.h"
#include "size/ntfs/NtfsTableRecords.h"
#include "size/walk/SaturatingSum.h"
#include "size/walk/WalkRule.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads this large keep a disk streaming; a cancel waits at most for one.
constexpr uint32_t kChunkBytes = 1u << 20;
// NTFS keeps a file's attribute list within 256 KiB.
constexpr uint64_t kMaxAttributeListBytes = 256u << 10;
// Reads beside the table (attribute lists, reparse tags) may come to the
// table's own length and this much more.
constexpr uint64_t kSideReadAllowance = 16u << 20;

uint64_t RoundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

} // namespace

// One read of the table: the boot sector, the table's own runs, then every
// record in order.
class NtfsTable::Reader {
public:
    Reader(NtfsTable& table, VolumeSource& source) : m_table(table), m_source(source) {}

    TableOutcome Run()
    {
        TableOutcome outcome = ReadBoot();
        if (outcome != TableOutcome::Read)
            return outcome;
        std::vector<ClusterRun> runs;
        uint64_t tableBytes = 0;
        outcome = ReadTableRuns(runs, tableBytes);
        if (outcome != TableOutcome::Read)
            return outcome;
        m_table.m_tableRuns = runs.size();
        m_table.m_recordCount = tableBytes / m_boot.bytesPerRecord;
        m_sideBytesLeft = tableBytes + kSideReadAllowance;
        outcome = ReadRecords(runs, tableBytes);
        if (outcome == TableOutcome::Read && m_table.m_records.size() != m_table.m_recordCount)
            return TableOutcome::Damaged;
        return outcome;
    }

private:
    bool Cancelled() const { return m_table.StopAsked(0); }

    bool ReadAt(uint64_t offset, uint8_t* buffer, uint32_t length)
    {
        return m_source.Read(offset, buffer, length);
    }

    TableOutcome ReadBoot()
    {
        // Large enough for any sector size: the first read can't know it yet.
        AlignedBuffer sector(4096);
        if (!sector.data() || !ReadAt(0, sector.data(), 4096))
            return TableOutcome::Unreadable;
        const auto boot = ParseNtfsBoot({sector.data(), sector.size()});
        if (!boot)
            return TableOutcome::NotNtfs;
        m_boot = *boot;
        // A volume that says it is longer than its device is not to be
        // believed in anything it says.
        uint64_t deviceBytes = 0;
        if (!m_source.Length(deviceBytes))
            return TableOutcome::Unreadable;
        if (m_boot.totalSectors > deviceBytes / m_boot.bytesPerSector)
            return TableOutcome::Damaged;
        m_table.m_serialNumber = m_boot.serialNumber;
        return TableOutcome::Read;
    }

    bool ClusterInVolume(uint64_t lcn, uint64_t clusters) const
    {
        const uint64_t volumeClusters = m_boot.totalSectors / (m_boot.bytesPerCluster / m_boot.bytesPerSector);
        return lcn < volumeClusters && clusters <= volumeClusters - lcn;
    }

    // One record of the table, read through runs known so far; false when
    // it lies beyond them or across two of them.
    bool ReadTableRecord(const std::vector<ClusterRun>& runs, uint64_t number, AlignedBuffer& buffer)
    {
        const uint64_t cluster = m_boot.bytesPerCluster;
        const uint64_t offset = number * m_boot.bytesPerRecord;
        uint64_t runStart = 0;
        for (const ClusterRun& run : runs) {
            const uint64_t runBytes = run.clusters * cluster;
            if (offset >= runStart && offset - runStart + m_boot.bytesPerRecord <= runBytes) {
                // As many as $MFT's attribute list names: read within the
                // side reads' budget, each one polling the cancel.
                const uint64_t at = *run.lcn * cluster + (offset - runStart);
                return SideRead(at, buffer.data(), static_cast<uint32_t>(buffer.size()));
            }
            runStart += runBytes;
        }
        return false;
    }

    // The record's update sequence applied and its attributes found.
    std::optional<RecordView> FixedRecord(AlignedBuffer& buffer)
    {
        const std::span<uint8_t> bytes(buffer.data(), m_boot.bytesPerRecord);
        if (!ApplyUpdateSequence(bytes))
            return std::nullopt;
        auto record = RecordView::Parse(bytes);
        if (!record || !(record->Flags() & kRecordInUse))
            return std::nullopt;
        return record;
    }

    // A piece of $MFT's unnamed data: the runs from one VCN on.
    struct Piece {
        uint64_t lowestVcn = 0;
        std::vector<ClusterRun> runs;
    };

    static const AttributeView* UnnamedData(const RecordView& record)
    {
        for (const AttributeView& attribute : record.Attributes()) {
            if (attribute.type == static_cast<uint32_t>(NtfsAttribute::Data) && attribute.nameLength == 0)
                return &attribute;
        }
        return nullptr;
    }

    bool TakePiece(const AttributeView* data, std::vector<Piece>& pieces)
    {
        if (!data || data->resident)
            return false;
        auto runs = DecodeRuns(data->runs);
        if (!runs)
            return false;
        for (const ClusterRun& run : *runs) {
            if (!run.lcn || !ClusterInVolume(*run.lcn, run.clusters))
                return false;
        }
        pieces.push_back(Piece{data->lowestVcn, std::move(*runs)});
        return true;
    }

    // $MFT's data runs: in its first record, and when they are many, also
    // in records that its attribute list names (found through the runs of
    // the first record, where a volume keeps them).
    TableOutcome ReadTableRuns(std::vector<ClusterRun>& runs, uint64_t& tableBytes)
    {
        const uint32_t length = static_cast<uint32_t>(RoundUp(m_boot.bytesPerRecord, m_boot.bytesPerSector));
        AlignedBuffer buffer(length);
        if (!buffer.data() || !ReadAt(m_boot.mftCluster * m_boot.bytesPerCluster, buffer.data(), length))
            return TableOutcome::Unreadable;
        const auto first = FixedRecord(buffer);
        if (!first)
            return TableOutcome::Damaged;
        const AttributeView* data = UnnamedData(*first);
        std::vector<Piece> pieces;
        if (!TakePiece(data, pieces) || data->lowestVcn != 0)
            return TableOutcome::Damaged;
        const uint64_t allocatedSize = data->allocatedSize;
        const uint64_t initializedSize = data->initializedSize;

        m_sideBytesLeft = kSideReadAllowance;
        std::vector<uint64_t> elsewhere;
        for (const AttributeView& attribute : first->Attributes()) {
            if (attribute.type != static_cast<uint32_t>(NtfsAttribute::AttributeList))
                continue;
            std::vector<uint8_t> storage;
            const std::span<const uint8_t> list = ListOf(attribute, storage);
            if (!DataPiecesElsewhere(list, elsewhere))
                return TableOutcome::Damaged;
        }
        for (const uint64_t number : elsewhere) {
            AlignedBuffer part(length);
            if (!part.data() || !ReadTableRecord(pieces.front().runs, number, part))
                return TableOutcome::Unsupported;
            const auto record = FixedRecord(part);
            if (!record || record->BaseReference() == 0 || RecordOf(record->BaseReference()) != 0 ||
                !TakePiece(UnnamedData(*record), pieces))
                return TableOutcome::Damaged;
        }

        // The pieces, in order, must cover the data without gap or overlap.
        std::sort(pieces.begin(), pieces.end(),
                  [](const Piece& a, const Piece& b) { return a.lowestVcn < b.lowestVcn; });
        uint64_t clusters = 0;
        for (Piece& piece : pieces) {
            if (piece.lowestVcn != clusters)
                return TableOutcome::Damaged;
            for (const ClusterRun& run : piece.runs) {
                // The table lies inside the volume: no more clusters than it has.
                if (!ClusterInVolume(clusters, run.clusters))
                    return TableOutcome::Damaged;
                clusters += run.clusters;
                runs.push_back(run);
            }
        }
        if (clusters * m_boot.bytesPerCluster != allocatedSize || initializedSize > allocatedSize ||
            initializedSize / m_boot.bytesPerRecord > UINT32_MAX)
            return TableOutcome::Damaged;
        tableBytes = initializedSize - initializedSize % m_boot.bytesPerRecord;
        return TableOutcome::Read;
    }

    // The records other than the first that an attribute list of $MFT
    // names for pieces of its unnamed data.
    static bool DataPiecesElsewhere(std::span<const uint8_t> list, std::vector<uint64_t>& records)
    {
        const auto entries = ParseAttributeList(list);
        if (!entries)
            return false;
        for (const ListEntry& entry : *entries) {
            const uint64_t record = RecordOf(entry.segment);
            if (entry.type == static_cast<uint32_t>(NtfsAttribute::Data) && entry.nameLength == 0 && record != 0 &&
                std::find(records.begin(), records.end(), record) == records.end())
                records.push_back(record);
        }
        return true;
    }

    // The runs are read in order into one buffer; a record that a run's end
    // cuts (clusters smaller than records) is carried to the front of the
    // next block.
    TableOutcome ReadRecords(const std::vector<ClusterRun>& runs, uint64_t tableBytes)
    {
        const uint32_t recordBytes = m_boot.bytesPerRecord;
        // Room at once for as many records as the fixed allowance holds, so
        // that a table of that size never copies itself as it grows; a
        // larger one grows as its records are read.
        m_table.m_records.Reserve(std::min<uint64_t>(m_table.m_recordCount, kMemoryAllowance / sizeof(Record)));
        const uint32_t chunk = static_cast<uint32_t>(std::max<uint64_t>(kChunkBytes, m_boot.bytesPerCluster));
        const size_t carryRoom = RoundUp(recordBytes, 4096);
        AlignedBuffer buffer(carryRoom + chunk);
        if (!buffer.data())
            return TableOutcome::Unreadable;
        uint8_t* const block = buffer.data() + carryRoom;
        size_t carried = 0;
        uint64_t left = tableBytes;
        for (const ClusterRun& run : runs) {
            uint64_t offset = *run.lcn * m_boot.bytesPerCluster;
            uint64_t runLeft = run.clusters * m_boot.bytesPerCluster;
            while (runLeft && left) {
                if (Cancelled())
                    return TableOutcome::Cancelled;
                const uint64_t wanted = std::min<uint64_t>({chunk, runLeft, left});
                // Whole sectors, within the run: its clusters are.
                const uint32_t length = static_cast<uint32_t>(RoundUp(wanted, m_boot.bytesPerSector));
                if (!ReadAt(offset, block, length))
                    return TableOutcome::Unreadable;
                uint8_t* start = block - carried;
                size_t available = carried + wanted;
                while (available >= recordBytes) {
                    const TableOutcome outcome = TakeRecord({start, recordBytes});
                    if (outcome != TableOutcome::Read)
                        return outcome;
                    start += recordBytes;
                    available -= recordBytes;
                }
                std::memmove(block - available, start, available);
                carried = available;
                offset += length;
                runLeft -= std::min<uint64_t>(runLeft, length);
                left -= wanted;
            }
        }
        if (left || carried)
            return TableOutcome::Damaged;
        return TableOutcome::Read;
    }

    // A read beside the table, within what side reads may come to.
    bool SideRead(uint64_t offset, uint8_t* buffer, uint32_t length)
    {
        if (length > m_sideBytesLeft || Cancelled())
            return false;
        m_sideBytesLeft -= length;
        return ReadAt(offset, buffer, length);
    }

    // An attribute list kept outside its record, read cluster by cluster.
    bool ReadAttributeList(const AttributeView& attribute, std::vector<uint8_t>& out)
    {
        if (attribute.dataSize > kMaxAttributeListBytes || attribute.lowestVcn != 0)
            return false;
        const auto runs = DecodeRuns(attribute.runs);
        if (!runs)
            return false;
        out.clear();
        out.reserve(static_cast<size_t>(attribute.dataSize));
        const uint32_t cluster = m_boot.bytesPerCluster;
        AlignedBuffer buffer(cluster);
        if (!buffer.data())
            return false;
        for (const ClusterRun& run : *runs) {
            for (uint64_t index = 0; index < run.clusters && out.size() < attribute.dataSize; ++index) {
                if (!run.lcn) {
                    std::memset(buffer.data(), 0, cluster);
                } else if (!ClusterInVolume(*run.lcn + index, 1) ||
                           !SideRead((*run.lcn + index) * cluster, buffer.data(), cluster)) {
                    return false;
                }
                const size_t take = static_cast<size_t>(std::min<uint64_t>(cluster, attribute.dataSize - out.size()));
                out.insert(out.end(), buffer.data(), buffer.data() + take);
            }
        }
        return out.size() == attribute.dataSize;
    }

    std::span<const uint8_t> ListOf(const AttributeView& attribute, std::vector<uint8_t>& storage)
    {
        if (attribute.resident)
            return attribute.value;
        if (!ReadAttributeList(attribute, storage))
            return {};
        return storage;
    }

    // A reparse point's tag: its value's first four bytes, so of reparse
    // data outside its record only the first sector is read, whatever
    // length the attribute claims.
    bool ReparseTagOf(const AttributeView& attribute, uint32_t& tag)
    {
        if (attribute.resident)
            return ReadU32(attribute.value, 0, tag);
        if (attribute.lowestVcn != 0 || attribute.dataSize < 4)
            return false;
        const auto runs = DecodeRuns(attribute.runs);
        if (!runs || runs->empty() || runs->front().clusters == 0)
            return false;
        const ClusterRun& first = runs->front();
        if (!first.lcn) {
            tag = 0; // sparse: the value reads as zeros
            return true;
        }
        const uint32_t sector = m_boot.bytesPerSector;
        AlignedBuffer buffer(sector);
        if (!buffer.data() || !ClusterInVolume(*first.lcn, 1) ||
            !SideRead(*first.lcn * m_boot.bytesPerCluster, buffer.data(), sector))
            return false;
        return ReadU32({buffer.data(), sector}, 0, tag);
    }

    TableOutcome TakeRecord(std::span<uint8_t> bytes)
    {
        const uint32_t number = m_nextRecord++;
        if (number % kRecordsPerCancelCheck == 0 && Cancelled())
            return TableOutcome::Cancelled;
        // The table grows with each record read, its base ahead included.
        m_table.m_budget.SetRecordsRead(size_t{number} + 1);
        if (m_table.m_records.size() <= number && !m_table.m_records.Resize(size_t{number} + 1))
            return TableOutcome::Unsupported;
        uint16_t flags = 0;
        ReadU16(bytes, 0x16, flags);
        // A record never used is zeros; one freed keeps its form but not the
        // in-use flag, and its bytes may be anything else.
        if (std::memcmp(bytes.data(), "FILE", 4) != 0) {
            uint32_t magic = 0;
            ReadU32(bytes, 0, magic);
            return magic == 0 ? TableOutcome::Read : TableOutcome::Damaged;
        }
        if (!(flags & kRecordInUse))
            return TableOutcome::Read;
        if (!ApplyUpdateSequence(bytes))
            return TableOutcome::Damaged;
        const auto view = RecordView::Parse(bytes);
        if (!view)
            return TableOutcome::Damaged;

        BudgetedArray<Record>& records = m_table.m_records;
        uint32_t owner = number;
        // An extension of $MFT itself names record 0: the reference, not
        // the record number, tells an extension.
        if (view->BaseReference() != 0) {
            const uint64_t base = RecordOf(view->BaseReference());
            if (base >= m_table.m_recordCount || base == number)
                return TableOutcome::Damaged;
            owner = static_cast<uint32_t>(base);
            // A base further on than this record gets its place now.
            if (owner >= records.size() && !records.Resize(owner + size_t{1}))
                return TableOutcome::Unsupported;
            records[number].flags |= kIsExtension;
            records[number].parent = owner;
            records[number].parentSequence = SequenceOf(view->BaseReference());
        } else {
            records[number].flags |= kIsBase | kRecordInUse | (view->Flags() & kRecordIsDirectory);
            records[number].sequence = view->Sequence();
        }
        Record& record = records[owner];

        for (const AttributeView& attribute : view->Attributes()) {
            switch (static_cast<NtfsAttribute>(attribute.type)) {
            case NtfsAttribute::StandardInformation: {
                uint32_t attributes = 0;
                if (!attribute.resident || !ReadU32(attribute.value, 0x20, attributes))
                    return TableOutcome::Unsupported;
                record.attributes = attributes;
                record.flags |= kHasInformation;
                break;
            }
            case NtfsAttribute::FileName: {
                const std::span<const uint8_t> value = attribute.value;
                uint64_t parent = 0;
                if (!attribute.resident || !ReadU64(value, 0, parent) || value.size() < 0x42 ||
                    value.size() < 0x42 + size_t{2} * value[0x40])
                    return TableOutcome::Damaged;
                if (value[0x41] == kDosOnlyNamespace)
                    break;
                if (!m_table.AddName(owner, parent))
                    return TableOutcome::Damaged;
                if ((record.flags & kRecordIsDirectory) &&
                    !m_table.AddFolderName(owner, value.subspan(0x42, size_t{2} * value[0x40])))
                    return TableOutcome::Unsupported;
                break;
            }
            case NtfsAttribute::Data: {
                if (attribute.nameLength)
                    break; // an alternate stream: the walk's sizes have only the unnamed one
                if (!attribute.resident && attribute.lowestVcn != 0)
                    break; // a later piece; the first holds the length
                if (record.flags & kHasData)
                    return TableOutcome::Damaged;
                record.flags |= kHasData;
                record.bytes = attribute.resident ? attribute.value.size() : attribute.dataSize;
                break;
            }
            case NtfsAttribute::ReparsePoint: {
                uint32_t tag = 0;
                if (!ReparseTagOf(attribute, tag))
                    return TableOutcome::Unsupported;
                record.reparseTag = tag;
                break;
            }
            case NtfsAttribute::AttributeList: {
                std::vector<uint8_t> storage;
                const std::span<const uint8_t> list = ListOf(attribute, storage);
                if (list.empty() && attribute.resident == false)
                    return TableOutcome::Unsupported;
                const TableOutcome taken = TakeAttributeList(owner, list);
                if (taken != TableOutcome::Read)
                    return taken;
                record.flags |= kHasList;
                break;
            }
            default:
                break;
            }
        }
        return TableOutcome::Read;
    }

    // Each entry names the record that holds one attribute of the file;
    // those other than the base must be in use as its extensions, which is
    // checked once every record is read.
    TableOutcome TakeAttributeList(uint32_t base, std::span<const uint8_t> list)
    {
        const auto entries = ParseAttributeList(list);
        if (!entries)
            return TableOutcome::Damaged;
        for (const ListEntry& entry : *entries) {
            const uint64_t part = RecordOf(entry.segment);
            if (part >= m_table.m_recordCount)
                return TableOutcome::Damaged;
            if (part != base && !m_table.m_listedParts.PushBack(ListedPart{static_cast<uint32_t>(part), base}))
                return TableOutcome::Unsupported;
        }
        return TableOutcome::Read;
    }

    NtfsTable& m_table;
    VolumeSource& m_source;
    NtfsBoot m_boot;
    uint32_t m_nextRecord = 0;
    uint64_t m_sideBytesLeft = 0;
};

TableOutcome NtfsTable::ReadRecords(VolumeSource& source)
{
    return Reader(*this, source).Run();
}
