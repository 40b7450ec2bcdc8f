// Reads a drive's NTFS file table and walks folders of it, timing each:
//   table_bench K: FOLDER...   (folders as "K:\Docs\", any drive for the walk)
// For each folder it prints the walk's total and time, and the table's
// total; then the table's read time, its records and its bytes per record.
// The first walk of each folder warms the cache; the figures are the second.
#include "size/FolderChain.h"
#include "size/FolderWalk.h"
#include "size/NtfsTable.h"
#include "size/RawVolume.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

const char* OutcomeName(TableOutcome outcome)
{
    switch (outcome) {
    case TableOutcome::Read: return "read";
    case TableOutcome::NotNtfs: return "not NTFS";
    case TableOutcome::Unreadable: return "unreadable";
    case TableOutcome::Damaged: return "damaged";
    case TableOutcome::Unsupported: return "unsupported";
    case TableOutcome::Cancelled: return "cancelled";
    }
    return "?";
}

uint64_t WalkTotal(const std::wstring& folder, double& seconds)
{
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    const double start = Now();
    FolderWalk(cancel, total).Run(folder, 4);
    seconds = Now() - start;
    return total;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: table_bench K: [FOLDER...]\n");
        return 2;
    }
    RawVolume volume;
    if (!volume.Open(argv[1][0])) {
        std::printf("TABLE open-refused %lu\n", GetLastError());
        return 1;
    }
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};
    NtfsTable table;
    // Twice: the first read warms the cache as the walks' first does.
    table.Read(volume, cancel, stop);
    const double start = Now();
    const TableOutcome outcome = table.Read(volume, cancel, stop);
    const double tableSeconds = Now() - start;
    std::printf("TABLE %s records=%zu runs=%zu seconds=%.4f bytes_per_record=%.1f serial=%08lx\n",
                OutcomeName(outcome), table.Records(), table.TableRuns(), tableSeconds,
                table.Records() ? static_cast<double>(table.PeakBytes()) / static_cast<double>(table.Records()) : 0.0,
                static_cast<unsigned long>(table.SerialNumber()));
    for (int index = 2; index < argc; ++index) {
        const std::wstring folder = argv[index];
        double seconds = 0;
        WalkTotal(folder, seconds);
        const uint64_t walked = WalkTotal(folder, seconds);
        const auto chain = FolderChainOf(folder);
        std::optional<uint64_t> counted;
        if (chain)
            counted = table.FolderTotal(chain->references);
        std::printf("FOLDER %ls walk=%llu walk_seconds=%.4f table=%lld chain_serial=%08lx\n", folder.c_str(),
                    static_cast<unsigned long long>(walked), seconds,
                    counted ? static_cast<long long>(*counted) : -1LL,
                    chain ? static_cast<unsigned long>(chain->volumeSerial) : 0ul);
    }
    return 0;
}
