#include "size/engine/TableRace.h"

#include "size/engine/FolderChain.h"
#include "size/ntfs/RawVolume.h"
#include "size/walk/FolderWalk.h"

namespace {

void Report(const std::wstring& line)
{
    OutputDebugStringW((L"quarvel: " + line + L"\n").c_str());
}

void ReportRefused(wchar_t letter, const wchar_t* why)
{
    Report(std::wstring(1, letter) + L": the file table is not used: " + why);
}

} // namespace

std::shared_ptr<const NtfsTable> RunTables::Ready(wchar_t letter) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tables[Slot(letter)];
}

bool RunTables::Refused(wchar_t letter) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refused[Slot(letter)];
}

void RunTables::Keep(wchar_t letter, std::shared_ptr<const NtfsTable> table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables[Slot(letter)] = std::move(table);
}

void RunTables::Refuse(wchar_t letter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refused[Slot(letter)] = true;
}

std::optional<uint64_t> TotalFromTable(const NtfsTable& table, const FolderChain& chain)
{
    // NTFS reports the low half of the boot sector's serial number: the
    // table must be of the volume the folder is on.
    if (chain.volumeSerial != static_cast<uint32_t>(table.SerialNumber()))
        return std::nullopt;
    return table.FolderTotal(chain.references);
}

std::optional<uint64_t> TotalFromTable(const NtfsTable& table, const std::wstring& folder)
{
    const auto chain = FolderChainOf(folder);
    return chain ? TotalFromTable(table, *chain) : std::nullopt;
}

void ReportTableAnswer(const std::wstring& folder)
{
    Report(folder + L" counted from the volume's file table");
}

TableRace::TableRace(const RaceContext& context, std::wstring folder, wchar_t letter, FolderWalk& walk)
    : m_context(context), m_folder(std::move(folder)), m_letter(letter), m_walk(&walk)
{
}

TableRace::~TableRace() = default;

void TableRace::BeginTable()
{
    m_thread.reset(CreateThread(nullptr, 0, &TableRace::TableMain, this, 0, nullptr));
}

DWORD WINAPI TableRace::TableMain(LPVOID race)
{
    static_cast<TableRace*>(race)->ReadTable();
    return 0;
}

void TableRace::ReadTable()
{
    const std::atomic<bool>& cancel = *m_context.cancel;
    // A read the run drops is asked to end, as a walk's listing is.
    CancellableThreads::Membership member(*m_context.threads);
    // A folder that can't be opened now has nothing the table could answer.
    const auto chain = FolderChainOf(m_folder);
    if (!chain)
        return;
    std::shared_ptr<const NtfsTable> table = m_context.tables->Ready(m_letter);
    if (!table) {
        if (m_context.tables->Refused(m_letter))
            return;
        RawVolume volume;
        if (!volume.Open(m_letter)) {
            m_context.tables->Refuse(m_letter);
            ReportRefused(m_letter, L"the volume can't be opened for reading");
            return;
        }
        auto read = std::make_shared<NtfsTable>();
        const TableOutcome outcome = read->Read(volume, cancel, m_stopTable);
        // A read stopped (or its call cancelled) says nothing of the volume.
        if (outcome == TableOutcome::Cancelled || cancel || m_stopTable)
            return;
        if (outcome != TableOutcome::Read) {
            m_context.tables->Refuse(m_letter);
            ReportRefused(m_letter, TableOutcomeText(outcome));
            return;
        }
        if (chain->volumeSerial != static_cast<uint32_t>(read->SerialNumber())) {
            m_context.tables->Refuse(m_letter);
            ReportRefused(m_letter, L"it is another volume's (its serial number differs)");
            return;
        }
        m_context.tables->Keep(m_letter, read);
        table = read;
    }
    if (const auto total = TotalFromTable(*table, *chain))
        Offer(*total);
}

void TableRace::Offer(uint64_t total)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_walk)
        return; // the walk answered first
    m_tableTotal = total;
    m_walk->Stop();
    SetEvent(m_answered.get());
}

std::optional<uint64_t> TableRace::WalkEnded()
{
    m_stopTable = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_walk = nullptr;
    }
    if (m_thread) {
        CancelSynchronousIo(m_thread.get());
        WaitForSingleObject(m_thread.get(), INFINITE);
    }
    return m_tableTotal;
}
