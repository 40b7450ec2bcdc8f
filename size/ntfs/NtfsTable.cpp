#include "size/ntfs/NtfsTable.h"

#include "size/ntfs/NtfsFormat.h"
#include "size/ntfs/NtfsTableRecords.h"
#include "size/walk/SaturatingSum.h"
#include "size/walk/WalkRule.h"

#include <algorithm>
#include <vector>

namespace {

uint32_t SaturatingCount(uint64_t count)
{
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

} // namespace

TableOutcome NtfsTable::Read(VolumeSource& source, const std::atomic<bool>& cancel, const std::atomic<bool>& stop)
{
    m_records.Release();
    m_extraNames.Release();
    m_listedParts.Release();
    m_folderNames.Release();
    m_subfolderStart.Release();
    m_subfolders.Release();
    m_budget.Reset();
    m_recordCount = 0;
    m_cancel = &cancel;
    m_stop = &stop;
    TableOutcome outcome = ReadRecords(source);
    if (outcome == TableOutcome::Read)
        outcome = CheckConsistency();
    if (outcome == TableOutcome::Read)
        outcome = SumFolders();
    if (outcome == TableOutcome::Read)
        outcome = ListSubfolders();
    m_listedParts.Release();
    m_cancel = nullptr;
    m_stop = nullptr;
    if (outcome != TableOutcome::Read) {
        m_records.Release();
        m_extraNames.Release();
        m_folderNames.Release();
        m_subfolderStart.Release();
        m_subfolders.Release();
    }
    return outcome;
}

const wchar_t* TableOutcomeText(TableOutcome outcome)
{
    switch (outcome) {
    case TableOutcome::Read:
        return L"read";
    case TableOutcome::NotNtfs:
        return L"not NTFS";
    case TableOutcome::Unreadable:
        return L"a read failed";
    case TableOutcome::Damaged:
        return L"a record failed its checks";
    case TableOutcome::Unsupported:
        return L"a form this reader does not take";
    case TableOutcome::Cancelled:
        return L"cancelled";
    }
    return L"";
}

bool NtfsTable::StopAsked(size_t record) const
{
    return record % kRecordsPerCancelCheck == 0 && (m_cancel->load(std::memory_order_relaxed) ||
                                                    m_stop->load(std::memory_order_relaxed));
}

bool NtfsTable::AddName(uint32_t record, uint64_t parentReference)
{
    const uint64_t parent = RecordOf(parentReference);
    if (parent >= m_recordCount)
        return false;
    Record& owner = m_records[record];
    if (owner.names == 0) {
        owner.parent = static_cast<uint32_t>(parent);
        owner.parentSequence = SequenceOf(parentReference);
    } else {
        if (!m_extraNames.PushBack(ExtraName{record, static_cast<uint32_t>(parent), SequenceOf(parentReference)}))
            return false;
    }
    if (owner.names < UINT16_MAX)
        ++owner.names;
    return true;
}

// A folder has one name beside a DOS-only one (more are refused), so the
// last kept is its name.
bool NtfsTable::AddFolderName(uint32_t record, std::span<const uint8_t> utf16)
{
    const size_t length = utf16.size() / 2;
    const size_t start = m_folderNames.size();
    if (length > UINT16_MAX || start > UINT32_MAX - length - 1 || !m_folderNames.Resize(start + length + 1))
        return false;
    m_folderNames[start] = static_cast<uint16_t>(length);
    for (size_t at = 0; at < length; ++at)
        m_folderNames[start + 1 + at] = static_cast<uint16_t>(utf16[2 * at] | (utf16[2 * at + 1] << 8));
    m_records[record].name = static_cast<uint32_t>(start);
    return true;
}

// A table read while the volume changes can catch a file between two
// records; every link between records must hold, or the walk answers.
TableOutcome NtfsTable::CheckConsistency() const
{
    auto isFolderInUse = [this](uint32_t record, uint16_t sequence) {
        const Record& folder = m_records[record];
        return (folder.flags & kIsBase) && (folder.flags & kRecordIsDirectory) &&
               (sequence == 0 || folder.sequence == sequence);
    };
    // Every folder hangs from the root: a table without it in use (a device
    // read as zeros, say) is no volume's.
    if (m_records.size() <= kRootRecord || !isFolderInUse(kRootRecord, 0))
        return TableOutcome::Damaged;
    for (size_t number = 0; number < m_records.size(); ++number) {
        if (StopAsked(number))
            return TableOutcome::Cancelled;
        const Record& record = m_records[number];
        if (record.flags & kIsExtension) {
            const Record& base = m_records[record.parent];
            if (!(base.flags & kIsBase) || base.sequence != record.parentSequence || !(base.flags & kHasList))
                return TableOutcome::Damaged;
        }
        if (!(record.flags & kIsBase))
            continue;
        if (!(record.flags & kHasInformation))
            return TableOutcome::Damaged;
        if ((record.flags & kRecordIsDirectory) && record.names > 1)
            return TableOutcome::Unsupported;
        if (record.names && number != kRootRecord && !isFolderInUse(record.parent, record.parentSequence))
            return TableOutcome::Damaged;
    }
    for (const ExtraName& name : m_extraNames) {
        if (!isFolderInUse(name.parent, name.parentSequence))
            return TableOutcome::Damaged;
    }
    for (const ListedPart& listed : m_listedParts) {
        const Record& part = m_records[listed.part];
        if (!(part.flags & kIsExtension) || part.parent != listed.base)
            return TableOutcome::Damaged;
    }
    return TableOutcome::Read;
}

WalkStep NtfsTable::StepOf(uint32_t number) const
{
    const Record& record = m_records[number];
    if (number < kFirstUserRecord && number != kRootRecord)
        return WalkStep::PassOver;
    uint32_t attributes = record.attributes & ~kDirectoryAttribute;
    if (record.flags & kRecordIsDirectory)
        attributes |= kDirectoryAttribute;
    return WalkStepOf(attributes, record.reparseTag);
}

TableOutcome NtfsTable::SumFolders()
{
    auto stepOf = [this](uint32_t number) { return StepOf(number); };
    auto isFile = [this](uint32_t number) {
        const Record& record = m_records[number];
        return (record.flags & kIsBase) && !(record.flags & kRecordIsDirectory) && record.names;
    };

    BudgetedArray<uint32_t> pendingChildren(m_budget);
    if (!pendingChildren.Resize(m_records.size()))
        return TableOutcome::Unsupported;

    // Files into their folders, once per name.
    for (uint32_t number = 0; number < m_records.size(); ++number) {
        if (StopAsked(number))
            return TableOutcome::Cancelled;
        Record& record = m_records[number];
        if (isFile(number) && stepOf(number) == WalkStep::Add) {
            Record& folder = m_records[record.parent];
            folder.bytes = SaturatingAdd(folder.bytes, record.bytes);
            folder.files = SaturatingCount(uint64_t{folder.files} + 1);
        }
        if ((record.flags & kRecordIsDirectory) && (record.flags & kHasData))
            return TableOutcome::Damaged; // a folder has no unnamed stream
    }
    for (const ExtraName& name : m_extraNames) {
        if (isFile(name.record) && stepOf(name.record) == WalkStep::Add) {
            Record& folder = m_records[name.parent];
            folder.bytes = SaturatingAdd(folder.bytes, m_records[name.record].bytes);
            folder.files = SaturatingCount(uint64_t{folder.files} + 1);
        }
    }

    // Folders into their parents, children first. A folder the walk would
    // not enter (a link, a metafile folder) adds nothing.
    auto isFolder = [this](uint32_t number) {
        const Record& record = m_records[number];
        return (record.flags & kIsBase) && (record.flags & kRecordIsDirectory);
    };
    auto flowsUp = [&](uint32_t number) {
        return number != kRootRecord && m_records[number].names && stepOf(number) == WalkStep::Enter;
    };
    size_t folders = 0;
    for (uint32_t number = 0; number < m_records.size(); ++number) {
        if (StopAsked(number))
            return TableOutcome::Cancelled;
        if (!isFolder(number))
            continue;
        ++folders;
        if (flowsUp(number))
            ++pendingChildren[m_records[number].parent];
    }
    BudgetedArray<uint32_t> ready(m_budget);
    for (uint32_t number = 0; number < m_records.size(); ++number) {
        if (isFolder(number) && pendingChildren[number] == 0 && !ready.PushBack(number))
            return TableOutcome::Unsupported;
    }
    size_t summed = 0;
    while (!ready.empty()) {
        const uint32_t number = ready.back();
        ready.PopBack();
        ++summed;
        if (!flowsUp(number))
            continue;
        const uint32_t parent = m_records[number].parent;
        const Record& child = m_records[number];
        Record& folder = m_records[parent];
        folder.bytes = SaturatingAdd(folder.bytes, child.bytes);
        folder.files = SaturatingCount(uint64_t{folder.files} + child.files);
        folder.folders = SaturatingCount(uint64_t{folder.folders} + child.folders + 1);
        if (--pendingChildren[parent] == 0 && !ready.PushBack(parent))
            return TableOutcome::Unsupported;
    }
    // Folders left over are each other's parents: no tree.
    return summed == folders ? TableOutcome::Read : TableOutcome::Damaged;
}

std::optional<uint32_t> NtfsTable::FolderOfChain(std::span<const uint64_t> chain) const
{
    if (chain.empty() || RecordOf(chain.front()) != kRootRecord || m_records.size() <= kRootRecord)
        return std::nullopt;
    for (size_t index = 0; index < chain.size(); ++index) {
        const uint64_t number = RecordOf(chain[index]);
        if (number >= m_records.size())
            return std::nullopt;
        const Record& folder = m_records[number];
        const uint16_t sequence = SequenceOf(chain[index]);
        if (!(folder.flags & kIsBase) || !(folder.flags & kRecordIsDirectory) ||
            (sequence != 0 && sequence != folder.sequence))
            return std::nullopt;
        if (index > 0 && (folder.names != 1 || folder.parent != RecordOf(chain[index - 1])))
            return std::nullopt;
    }
    return static_cast<uint32_t>(RecordOf(chain.back()));
}

std::optional<uint64_t> NtfsTable::FolderTotal(std::span<const uint64_t> chain) const
{
    const auto folder = FolderOfChain(chain);
    if (!folder)
        return std::nullopt;
    return m_records[*folder].bytes;
}

// The subfolders the walk enters, grouped by parent: counted, then placed.
TableOutcome NtfsTable::ListSubfolders()
{
    if (!m_subfolderStart.Resize(m_records.size() + 1))
        return TableOutcome::Unsupported;
    auto entered = [this](uint32_t number) {
        const Record& record = m_records[number];
        return number != kRootRecord && (record.flags & kIsBase) && (record.flags & kRecordIsDirectory) &&
               record.names && StepOf(number) == WalkStep::Enter;
    };
    size_t count = 0;
    for (uint32_t number = 0; number < m_records.size(); ++number) {
        if (entered(number)) {
            ++m_subfolderStart[m_records[number].parent + 1];
            ++count;
        }
    }
    for (size_t number = 1; number <= m_records.size(); ++number)
        m_subfolderStart[number] += m_subfolderStart[number - 1];
    if (!m_subfolders.Resize(count))
        return TableOutcome::Unsupported;
    // Each placed at its group's next place, which moves every start on to
    // its group's end; moved back by one group after.
    for (uint32_t number = 0; number < m_records.size(); ++number) {
        if (StopAsked(number))
            return TableOutcome::Cancelled;
        if (entered(number))
            m_subfolders[m_subfolderStart[m_records[number].parent]++] = number;
    }
    for (size_t number = m_records.size(); number > 0; --number)
        m_subfolderStart[number] = m_subfolderStart[number - 1];
    m_subfolderStart[0] = 0;
    return TableOutcome::Read;
}

bool NtfsTable::VisitFolders(std::span<const uint64_t> chain, std::wstring_view path, FolderVisit visit,
                             void* context) const
{
    const auto top = FolderOfChain(chain);
    if (!top)
        return false;
    struct Open {
        uint32_t record;
        uint32_t depth;
    };
    std::vector<Open> open{Open{*top, 0}};
    // Where each depth's path ends in the one buffer: a folder's path is its
    // parent's and its name.
    std::vector<size_t> ends;
    std::wstring buffer(path);
    if (buffer.empty() || buffer.back() != L'\\')
        buffer += L'\\';
    while (!open.empty()) {
        const Open folder = open.back();
        open.pop_back();
        const Record& record = m_records[folder.record];
        if (folder.depth > 0) {
            if (record.name == UINT32_MAX)
                continue;
            buffer.resize(ends[folder.depth - 1]);
            const size_t length = m_folderNames[record.name];
            for (size_t at = 0; at < length; ++at)
                buffer += static_cast<wchar_t>(m_folderNames[record.name + 1 + at]);
            buffer += L'\\';
        }
        ends.resize(folder.depth + 1);
        ends[folder.depth] = buffer.size();
        visit(buffer, FolderFigures{record.bytes, record.files, record.folders}, context);
        for (uint32_t at = m_subfolderStart[folder.record]; at < m_subfolderStart[folder.record + 1]; ++at)
            open.push_back(Open{m_subfolders[at], folder.depth + 1});
    }
    return true;
}
