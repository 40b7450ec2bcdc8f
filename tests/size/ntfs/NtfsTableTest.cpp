// Runs in a prefix whose drives K:, L:, M: and N: all list one NTFS volume
// image mounted read-only, while their raw volumes ("k::" and the rest) are,
// in turn, that image, a copy of it with one record torn, a file with no
// file system, and another NTFS volume (see tests/support/ntfs_fixture.py).
#include "size/engine/SizeEngine.h"
#include "size/engine/TableRace.h"
#include "size/ntfs/NtfsTable.h"
#include "size/ntfs/RawVolume.h"
#include "size/walk/FolderWalk.h"
#include "tests/support/ProcessThreads.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kRunTimeoutMs = 60000;

// Passes on only the reads a Windows raw volume takes: sector-aligned offset
// and length, into an aligned buffer; Wine's raw volumes take any read.
class AlignedReadsOnly : public VolumeSource {
public:
    explicit AlignedReadsOnly(VolumeSource& volume) : m_volume(volume) {}
    bool Read(uint64_t offset, void* buffer, uint32_t length) override
    {
        if (offset % 512 || length % 512 || reinterpret_cast<uintptr_t>(buffer) % 512) {
            ++misaligned;
            return false;
        }
        largest = std::max(largest, length);
        return m_volume.Read(offset, buffer, length);
    }
    bool Length(uint64_t& bytes) override { return m_volume.Length(bytes); }
    int misaligned = 0;
    uint32_t largest = 0;

private:
    VolumeSource& m_volume;
};

TableOutcome ReadTable(wchar_t letter, NtfsTable& table)
{
    RawVolume volume;
    if (!volume.Open(letter))
        return TableOutcome::Unreadable;
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};
    return table.Read(volume, cancel, stop);
}

// Every folder a walk of folder finishes, with what it counted there.
std::map<std::wstring, FolderFigures> WalkedFolders(const std::wstring& folder)
{
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    FolderStore store;
    const std::vector<std::wstring> topmost{folder};
    store.KeepOnlyBelow(topmost);
    FolderWalk(cancel, total, {}, nullptr, &store).Run(folder, 4);
    // The folders the walk met, found again by a walk that records them.
    std::map<std::wstring, FolderFigures> folders;
    std::vector<std::wstring> open{folder};
    while (!open.empty()) {
        const std::wstring path = open.back();
        open.pop_back();
        FolderFigures figures;
        if (!store.Find(path, figures))
            continue;
        folders[path] = figures;
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW((path + L"*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring name = entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
                open.push_back(path + name + L"\\");
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    return folders;
}

bool SameFigures(const FolderFigures& a, const FolderFigures& b)
{
    return a.bytes == b.bytes && a.files == b.files && a.folders == b.folders && a.counted == b.counted;
}

uint64_t Walked(const std::wstring& folder)
{
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    FolderWalk(cancel, total).Run(folder, 4);
    return total;
}

struct FolderCase {
    const wchar_t* folder;
    uint64_t expected;
    const char* what;
};

// What the fixture wrote, counted by the walk's rules.
const FolderCase kFolders[] = {
    {L"K:\\Nested\\", 1000 + 0 + 500 + 2000 + 3000,
     "nested folders, an empty file, an empty folder, a name with a short name beside it"},
    {L"K:\\Nested\\one\\two\\", 3000, "a folder two levels down"},
    {L"K:\\Sparse\\", (5ull << 30) + 10, "a 5 GiB sparse file counts its length"},
    {L"K:\\Links\\", 2 * 3000, "two names of one file in one folder: each counts"},
    {L"K:\\Across\\", 500 + 3000, "one name of a file whose other names are in another folder"},
    {L"K:\\Streams\\", 100, "an alternate data stream counts nothing"},
    {L"K:\\Compressed\\", 13 * 200000, "a compressed file counts its length"},
    {L"K:\\Reparse\\", 7000 + 11, "a junction and a symbolic link to target/ are not followed"},
    {L"K:\\ManyNames\\", 151 * 1234, "151 names of one file, spread over records by an attribute list"},
    {L"K:\\Bulk\\", 100 * 100 * 3, "10,000 files in 100 folders"},
    // Every folder above, and the serial file Wine reads; no metafile.
    {L"K:\\", 6500 + (5ull << 30) + 10 + 6000 + 3500 + 100 + 2600000 + 7011 + 186334 + 30000 + 9,
     "the root, without $MFT, $LogFile or anything of $Extend"},
};

TEST(NtfsTable, EachFolderTotalIsTheWalksOfTheMountedVolume)
{
    RawVolume volume;
    ASSERT_TRUE(volume.Open(L'K'));
    AlignedReadsOnly aligned(volume);
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};
    NtfsTable table;
    ASSERT_EQ(table.Read(aligned, cancel, stop), TableOutcome::Read);
    EXPECT_EQ(aligned.misaligned, 0);
    EXPECT_GE(aligned.largest, 256u * 1024) << "the table is read in large blocks";
    EXPECT_GT(table.TableRuns(), 1u) << "the fixture's $MFT is fragmented";

    for (const FolderCase& folderCase : kFolders) {
        const auto counted = TotalFromTable(table, folderCase.folder);
        ASSERT_TRUE(counted) << folderCase.what;
        EXPECT_EQ(*counted, folderCase.expected) << folderCase.what;
        EXPECT_EQ(Walked(folderCase.folder), folderCase.expected) << folderCase.what << " (the walk)";
    }
}

// The table's figures of every folder below the root are the walk's,
// counts included, and each folder comes after the one above it.
TEST(NtfsTable, EveryFolderBelowAFolderHasTheWalksFiguresAndComesAfterItsParent)
{
    NtfsTable table;
    ASSERT_EQ(ReadTable(L'K', table), TableOutcome::Read);
    const auto chain = FolderChainOf(L"K:\\");
    ASSERT_TRUE(chain);
    struct Visited {
        std::map<std::wstring, FolderFigures> folders;
        int orphans = 0;
    } visited;
    const auto record = [](std::wstring_view path, const FolderFigures& figures, void* context) {
        auto& seen = *static_cast<Visited*>(context);
        const std::wstring folder(path);
        const std::wstring parent = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2) + 1);
        if (!seen.folders.empty() && !seen.folders.count(parent))
            ++seen.orphans;
        seen.folders[folder] = figures;
    };
    ASSERT_TRUE(table.VisitFolders(chain->references, L"K:\\", record, &visited));
    EXPECT_EQ(visited.orphans, 0) << "a folder came before the folder above it";
    const std::map<std::wstring, FolderFigures> walked = WalkedFolders(L"K:\\");
    ASSERT_GT(walked.size(), 100u) << "the fixture's folders, Bulk's hundred among them";
    EXPECT_EQ(visited.folders.size(), walked.size());
    for (const auto& [folder, figures] : walked) {
        const auto found = visited.folders.find(folder);
        ASSERT_NE(found, visited.folders.end()) << testing::PrintToString(folder);
        EXPECT_TRUE(SameFigures(found->second, figures))
            << testing::PrintToString(folder) << ": the table has " << found->second.bytes << " bytes, "
            << found->second.files << " files, " << found->second.folders << " folders; the walk " << figures.bytes
            << ", " << figures.files << ", " << figures.folders;
    }
}

TEST(NtfsTable, RefusesATornRecordAFileWithoutFileSystemAndAnotherVolume)
{
    NtfsTable table;
    EXPECT_EQ(ReadTable(L'L', table), TableOutcome::Damaged);
    EXPECT_EQ(table.Records(), 0u) << "nothing of a damaged table is kept";
    EXPECT_EQ(ReadTable(L'M', table), TableOutcome::NotNtfs);

    ASSERT_EQ(ReadTable(L'N', table), TableOutcome::Read);
    // Every volume's root is record 5: only the serial number tells them apart.
    EXPECT_FALSE(TotalFromTable(table, L"N:\\")) << "N: lists a volume with another serial number";
}

TEST(NtfsTable, AReadCancelledEndsWithoutATable)
{
    RawVolume volume;
    ASSERT_TRUE(volume.Open(L'K'));
    std::atomic<bool> cancel{true};
    std::atomic<bool> stop{false};
    NtfsTable table;
    EXPECT_EQ(table.Read(volume, cancel, stop), TableOutcome::Cancelled);
    EXPECT_EQ(table.Records(), 0u);
}

// Holds the walk at each folder for longer than the walk may go before its
// table is read: the walk of a folder with a subfolder goes on past it.
void HoldEachFolder(const std::wstring&, void*)
{
    Sleep(kTableDelayMs + 100);
}

class TableRaceTest : public testing::Test {
protected:
    // Each measure by an engine of its own, whose walk is held or not.
    void Measure(const std::vector<std::wstring>& folders, bool hold = true, bool useTables = true)
    {
        SizeEngineOptions options{.useTables = useTables};
        if (hold)
            options.walkHook = WalkHook{&HoldEachFolder, nullptr};
        engine = std::make_unique<CSizeEngine>(options);
        std::vector<CString> list;
        for (const std::wstring& folder : folders)
            list.emplace_back(folder.c_str());
        engine->SetFolders(list);
        ASSERT_TRUE(engine->WaitForWorker(kRunTimeoutMs));
        ASSERT_TRUE(engine->IsFinished());
    }

    std::unique_ptr<CSizeEngine> engine;
};

// Nested has subfolders, so its walk goes on long enough for the table;
// Links is answered by the table the run has read by then.
TEST_F(TableRaceTest, TheTableAnswersForAWalkThatGoesOnAndOneReadServesTheRun)
{
    // The engine's watches have a thread of their own for as long as it lives.
    const int before = ThreadsOfThisProcess() + 1;
    Measure({L"K:\\Nested\\", L"K:\\Links\\"});
    // The stopped walk's threads end in the background, once out of their hold.
    const DWORD start = GetTickCount();
    while (ThreadsOfThisProcess() != before && GetTickCount() - start < kRunTimeoutMs)
        Sleep(20);
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "a thread of the table or the walk did not end";
    EXPECT_EQ(engine->GetTotal(), 6500u + 6000u);
    EXPECT_EQ(engine->FoldersFromTables(), 2u);
    FolderFigures nested, links;
    ASSERT_TRUE(engine->FiguresOf(CString(L"K:\\Nested\\"), nested));
    ASSERT_TRUE(engine->FiguresOf(CString(L"K:\\Links\\"), links));
    EXPECT_EQ(nested.bytes, 6500u);
    EXPECT_EQ(links.bytes, 6000u);
}

// A tick the table answered: the folder and every folder below it are in
// the store with what a walk of each counts.
TEST_F(TableRaceTest, TheTableFillsTheStoreWithTheWalksFiguresOfEveryFolderBelow)
{
    Measure({L"K:\\Nested\\"});
    ASSERT_EQ(engine->FoldersFromTables(), 1u);
    const std::map<std::wstring, FolderFigures> walked = WalkedFolders(L"K:\\Nested\\");
    ASSERT_GE(walked.size(), 4u) << "Nested, one, one\\two and the empty folder";
    for (const auto& [folder, figures] : walked) {
        FolderFigures kept;
        ASSERT_TRUE(engine->FiguresOf(CString(folder.c_str()), kept)) << testing::PrintToString(folder);
        EXPECT_TRUE(SameFigures(kept, figures)) << testing::PrintToString(folder) << ": " << kept.bytes << " bytes, "
                                                << kept.files << " files, " << kept.folders << " folders";
    }
}

// The walk's first listing held far longer than the table takes: the table
// starts on its own clock, and the run's figure is final while the walk's
// thread is still held.
void HoldNestedLong(const std::wstring& folder, void*)
{
    if (folder == L"K:\\Nested\\")
        Sleep(20000);
}

TEST_F(TableRaceTest, TheTablesAnswerIsFinalWhileAWalkThreadIsStillHeld)
{
    engine = std::make_unique<CSizeEngine>(SizeEngineOptions{.walkHook = WalkHook{&HoldNestedLong, nullptr}});
    const DWORD start = GetTickCount();
    engine->SetFolders({CString(L"K:\\Nested\\")});
    ASSERT_TRUE(engine->WaitForWorker(kRunTimeoutMs));
    const DWORD spent = GetTickCount() - start;
    EXPECT_TRUE(engine->IsFinished());
    EXPECT_EQ(engine->GetTotal(), 6500u);
    EXPECT_EQ(engine->FoldersFromTables(), 1u);
    EXPECT_LT(spent, 10000u) << "the figure waited for the held walk thread";
}

TEST_F(TableRaceTest, AWalkThatEndsSoonNeverWaitsForTheTable)
{
    Measure({L"K:\\Streams\\"}, false);
    EXPECT_EQ(engine->GetTotal(), 100u);
    EXPECT_EQ(engine->FoldersFromTables(), 0u);
}

TEST_F(TableRaceTest, TheWalkCountsWhereTheTableCantBeTrusted)
{
    for (const wchar_t* folder : {L"L:\\Nested\\", L"M:\\Nested\\", L"N:\\Nested\\"}) {
        Measure({folder});
        EXPECT_EQ(engine->GetTotal(), 6500u) << folder;
        EXPECT_EQ(engine->FoldersFromTables(), 0u) << folder;
    }
}

TEST_F(TableRaceTest, NoTableIsReadWhenTablesAreOff)
{
    Measure({L"K:\\Nested\\"}, true, false);
    EXPECT_EQ(engine->GetTotal(), 6500u);
    EXPECT_EQ(engine->FoldersFromTables(), 0u);
}

} // namespace
