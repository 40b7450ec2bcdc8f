#pragma once

#include "framework/CancellableThreads.h"
#include "size/engine/FolderChain.h"
#include "size/ntfs/NtfsTable.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class FolderWalk;

// How long a walk goes before its volume's table is read too: a folder that
// the walk counts sooner never costs a read of the table. A table of 100,000
// records reads in some 40 ms, so a walk still going after a tenth of a
// second is soon overtaken.
constexpr DWORD kTableDelayMs = 100;

// The file tables that one run has read, by drive letter, so that one read
// serves every folder of the run on that volume; they go with the run, so a
// total is never older than its run. A volume whose table can't be read
// (not NTFS, the open refused, a record that fails its checks) is tried
// once a run, and the walk counts all of it.
class RunTables {
public:
    std::shared_ptr<const NtfsTable> Ready(wchar_t letter) const;
    bool Refused(wchar_t letter) const;
    void Keep(wchar_t letter, std::shared_ptr<const NtfsTable> table);
    void Refuse(wchar_t letter);

private:
    static size_t Slot(wchar_t letter) { return static_cast<size_t>(letter - L'A') % 26; }
    mutable std::mutex m_mutex;
    std::array<std::shared_ptr<const NtfsTable>, 26> m_tables;
    std::array<bool, 26> m_refused{};
};

// The total of a drive-letter folder in a table read from that drive's
// volume; absent when the folder isn't one of the table's (another volume,
// a folder made after the read) or can't be opened to tell.
std::optional<uint64_t> TotalFromTable(const NtfsTable& table, const std::wstring& folder);
// The same for a folder already opened to find its chain.
std::optional<uint64_t> TotalFromTable(const NtfsTable& table, const FolderChain& chain);

// What the run that owns a race shares with it; the run outlives the race.
struct RaceContext {
    const std::atomic<bool>* cancel = nullptr;
    CancellableThreads* threads = nullptr;
    RunTables* tables = nullptr;
};

// One folder counted two ways at once: the walk on its threads, and once
// its owner calls BeginTable (after kTableDelayMs on its own clock,
// whatever the walk's threads are held in), the volume's table on a thread
// of its own. The first to finish gives the total: a table that answers
// first stops the walk and signals Answered at once. A walk that ends
// sooner makes no thread.
class TableRace {
public:
    // The walk must run from now until WalkEnded.
    TableRace(const RaceContext& context, std::wstring folder, wchar_t letter, FolderWalk& walk);
    ~TableRace();
    TableRace(const TableRace&) = delete;
    TableRace& operator=(const TableRace&) = delete;

    // The table's thread starts; called once at most, before WalkEnded.
    void BeginTable();
    // Signalled when the table has answered and stopped the walk.
    HANDLE Answered() const { return m_answered.get(); }

    // Called once the walk has returned or the table answered: stops the
    // table's read and waits for its thread (a read stops within
    // milliseconds; one held by the disk is asked to end). The table's
    // total when the table answered first, else absent.
    std::optional<uint64_t> WalkEnded();

private:
    static DWORD WINAPI TableMain(LPVOID race);
    void ReadTable();
    void Offer(uint64_t total);

    const RaceContext m_context;
    const std::wstring m_folder;
    const wchar_t m_letter;
    UniqueKernelHandle m_thread;
    UniqueKernelHandle m_answered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> m_stopTable{false};
    std::mutex m_mutex;
    FolderWalk* m_walk;
    std::optional<uint64_t> m_tableTotal;
};

// A line for a debugger or a log viewer (OutputDebugString): the folder
// counted from the table, or why a volume's table was not used.
void ReportTableAnswer(const std::wstring& folder);
