#pragma once

#include "size/ntfs/BudgetedArray.h"
#include "size/walk/FolderStore.h"
#include "size/walk/WalkRule.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Where a volume's bytes come from: its raw device, or an image in tests.
// Every read the table makes starts at a multiple of the volume's sector
// size, is as long as a multiple of it and lands in a page-aligned buffer,
// as Windows requires of a raw volume.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // False when the bytes could not all be read.
    virtual bool Read(uint64_t offset, void* buffer, uint32_t length) = 0;
    // The bytes the volume really holds; false when that can't be learnt.
    virtual bool Length(uint64_t& bytes) = 0;
};

// Why a table could not be read; anything but Read sends the count back to
// the walk.
enum class TableOutcome {
    Read,
    NotNtfs,     // no NTFS boot sector
    Unreadable,  // a read failed
    Damaged,     // a record failed its checks, or the records disagree
    Unsupported, // a form this reader does not take apart
    Cancelled,
};

// What the table may hold: this much per record read (its own 40 bytes, a
// folder's name and place among its parent's subfolders, the passes' work
// lists), and a fixed allowance (for what a few records may point to).
constexpr size_t kBytesPerRecordRead = 96;
constexpr size_t kMemoryAllowance = size_t{4} << 20;

// What a log line says of an outcome ("not NTFS", "a record failed its checks").
const wchar_t* TableOutcomeText(TableOutcome outcome);

// The folder totals of one NTFS volume, from one sequential read of its
// master file table. Each folder's total is what the walk would count below
// it: the unnamed data stream of every file, once for each of its names
// (a DOS-only short name is none), entering folders and passing over links
// by the walk's own rule, and nothing of the metafiles.
class NtfsTable {
public:
    NtfsTable() = default;
    NtfsTable(const NtfsTable&) = delete;
    NtfsTable& operator=(const NtfsTable&) = delete;

    // Reads the table; polls cancel between blocks, every few thousand
    // records and in every side read, so that it ends within milliseconds
    // of it. Nothing the volume claims is trusted to size anything: the
    // table grows as records are read, within a budget per record read,
    // and reads beside the table (attribute lists, reparse tags) have a
    // budget of their own; past either the table is refused.
    TableOutcome Read(VolumeSource& source, const std::atomic<bool>& cancel, const std::atomic<bool>& stop);

    // The volume's serial number, as the boot sector holds it.
    uint64_t SerialNumber() const { return m_serialNumber; }

    // The total below the folder at the end of chain: the file references
    // of the folders from the volume's root down to it, as the open folders
    // report them. Absent unless each is a folder in use whose parent is the
    // one before it (and whose sequence number matches, where one is given).
    std::optional<uint64_t> FolderTotal(std::span<const uint64_t> chain) const;

    // Called for the folder at the end of chain, whose path is path, and
    // then for every folder below it that the walk would enter, each before
    // the folders below it, with its path (ending in a backslash) and what
    // the walk would count below it. False, and nothing called, when the
    // chain is not the table's. A folder whose name the table lacks is
    // passed over with what lies below it.
    using FolderVisit = void (*)(std::wstring_view path, const FolderFigures& figures, void* context);
    bool VisitFolders(std::span<const uint64_t> chain, std::wstring_view path, FolderVisit visit, void* context) const;

    size_t Records() const { return m_records.size(); }
    // What the table held at its largest, for the benchmark.
    size_t PeakBytes() const { return m_budget.Peak(); }
    // Runs of the table's own data, as its first record lists them.
    size_t TableRuns() const { return m_tableRuns; }

private:
    struct Record {
        // A file's unnamed data length; a folder's total once summed.
        uint64_t bytes = 0;
        // A folder's files and folders below it, once summed.
        uint32_t files = 0;
        uint32_t folders = 0;
        // A folder's name in m_folderNames, behind its length.
        uint32_t name = UINT32_MAX;
        // Of the first name; of the base record for an extension record.
        uint32_t parent = 0;
        uint32_t attributes = 0;
        uint32_t reparseTag = 0;
        uint16_t sequence = 0;
        uint16_t parentSequence = 0;
        uint16_t names = 0;
        uint16_t flags = 0;
    };
    struct ExtraName {
        uint32_t record = 0;
        uint32_t parent = 0;
        uint16_t parentSequence = 0;
    };
    // Records that an attribute list names as holding part of a file.
    struct ListedPart {
        uint32_t part = 0;
        uint32_t base = 0;
    };
    // The boot sector, the table's own runs, then every record in order
    // (NtfsTableReader.cpp).
    class Reader;
    TableOutcome ReadRecords(VolumeSource& source);

    bool AddName(uint32_t record, uint64_t parentReference);
    bool AddFolderName(uint32_t record, std::span<const uint8_t> utf16);
    std::optional<uint32_t> FolderOfChain(std::span<const uint64_t> chain) const;
    // Each folder's subfolders that the walk enters, for VisitFolders.
    TableOutcome ListSubfolders();
    TableOutcome CheckConsistency() const;
    TableOutcome SumFolders();
    // The walk's rule for a record: a metafile is passed over.
    WalkStep StepOf(uint32_t number) const;
    // Every few thousand records of a pass, whether the read was cancelled.
    bool StopAsked(size_t record) const;

    MemoryBudget m_budget{kBytesPerRecordRead, kMemoryAllowance};
    BudgetedArray<Record> m_records{m_budget};
    BudgetedArray<ExtraName> m_extraNames{m_budget};
    BudgetedArray<ListedPart> m_listedParts{m_budget};
    BudgetedArray<uint16_t> m_folderNames{m_budget};
    // The subfolders of record r are m_subfolders[m_subfolderStart[r] ..
    // m_subfolderStart[r + 1]).
    BudgetedArray<uint32_t> m_subfolderStart{m_budget};
    BudgetedArray<uint32_t> m_subfolders{m_budget};
    // How many records $MFT's data holds, as far as the volume really holds it.
    uint64_t m_recordCount = 0;
    // The flags of the read under way.
    const std::atomic<bool>* m_cancel = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    uint64_t m_serialNumber = 0;
    size_t m_tableRuns = 0;
};
