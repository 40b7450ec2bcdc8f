#include "size/engine/SizeEngine.h"

#include "framework/UniqueHandle.h"

#include "tests/support/ProcessThreads.h"
#include "tests/support/TempTree.h"
#include "tests/support/WalkGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr DWORD kRunTimeoutMs = 60000;

CString Str(const std::wstring& text)
{
    return CString(text.c_str());
}

std::vector<std::wstring> PathsOf(const CSizeEngine& engine)
{
    std::vector<std::wstring> paths;
    for (const CString& path : engine.Folders())
        paths.emplace_back(path.GetString());
    return paths;
}

// The size the engine keeps for a selected folder, once measured.
std::optional<uint64_t> MeasuredSize(const CSizeEngine& engine, const std::wstring& folder)
{
    FolderFigures figures;
    if (!engine.FiguresOf(Str(folder), figures))
        return std::nullopt;
    return figures.bytes;
}

// Three folders of distinct sizes: P 1 byte, Q 20 bytes, R 300 bytes.
class SizeEngineTest : public testing::Test {
protected:
    explicit SizeEngineTest(const SizeEngineOptions& options = {}) : engine(options) {}

    void SetUp() override
    {
        for (const auto& [name, size] : {std::pair{L"P", 1}, {L"Q", 20}, {L"R", 300}}) {
            tree.Folder(name);
            tree.File(std::wstring(name) + L"\\f.bin", size);
        }
    }

    std::wstring P() const { return tree.Path(L"P\\"); }
    std::wstring Q() const { return tree.Path(L"Q\\"); }
    std::wstring R() const { return tree.Path(L"R\\"); }

    void Run(const std::vector<std::wstring>& paths)
    {
        std::vector<CString> list;
        for (const auto& path : paths)
            list.push_back(Str(path));
        engine.SetFolders(list);
        ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
        ASSERT_TRUE(engine.IsFinished());
    }

    TempTree tree;
    CSizeEngine engine;
};

TEST_F(SizeEngineTest, MeasuresEveryListedFolderOnce)
{
    Run({Q(), R()});
    EXPECT_EQ(engine.GetTotal(), 320u);
    EXPECT_EQ(PathsOf(engine), (std::vector{Q(), R()}));
    EXPECT_EQ(MeasuredSize(engine, Q()), 20u);
    EXPECT_EQ(MeasuredSize(engine, R()), 300u);
}

TEST_F(SizeEngineTest, KeepsTheSizesOfFoldersStillSelectedAndForgetsTheOthers)
{
    Run({Q(), R()});
    // Grown on disk after its measurement: the kept size must still be used.
    tree.File(L"Q\\later.bin", 4000);
    Run({P(), Q()});
    EXPECT_EQ(PathsOf(engine), (std::vector{P(), Q()}));
    EXPECT_EQ(MeasuredSize(engine, Q()), 20u);
    EXPECT_EQ(MeasuredSize(engine, R()), std::nullopt);
    EXPECT_EQ(engine.GetTotal(), 21u);
}

TEST_F(SizeEngineTest, SameListAgainWalksNothing)
{
    Run({P(), R()});
    tree.File(L"P\\later.bin", 4000);
    Run({P(), R()});
    EXPECT_EQ(engine.GetTotal(), 301u);
    EXPECT_EQ(PathsOf(engine), (std::vector{P(), R()}));
}

TEST_F(SizeEngineTest, FolderThatLeavesTheListIsWalkedAgainWhenTickedAgain)
{
    Run({P()});
    Run({});
    tree.File(L"P\\later.bin", 4000);
    Run({P()});
    EXPECT_EQ(engine.GetTotal(), 4001u);
}

TEST_F(SizeEngineTest, EmptyListEmptiesTheCacheAndTheTotal)
{
    Run({P(), Q()});
    Run({});
    EXPECT_TRUE(engine.Folders().empty());
    EXPECT_EQ(engine.Store().Count(), 0u);
    EXPECT_EQ(engine.GetTotal(), 0u);
}

TEST_F(SizeEngineTest, LetterCaseAndTheFinalBackslashMakeDifferentEntries)
{
    std::wstring lower = Q();
    lower.back() = L'\\';
    std::wstring upper = lower;
    for (auto& ch : upper)
        ch = towupper(ch);
    std::wstring bare = lower.substr(0, lower.size() - 1);
    Run({lower, upper, bare});
    EXPECT_EQ(engine.Folders().size(), 3u);
    EXPECT_EQ(engine.GetTotal(), 60u);
}

TEST_F(SizeEngineTest, FolderThatCannotBeListedIsMeasuredAsEmpty)
{
    Run({tree.Path(L"missing\\"), R()});
    EXPECT_EQ(MeasuredSize(engine, tree.Path(L"missing\\")), 0u);
    EXPECT_EQ(engine.GetTotal(), 300u);
}

// Enough one-byte files that a walk is still going when the test stops it.
class StoppedWalkTest : public testing::Test {
protected:
    static constexpr int kFolders = 20;
    static constexpr int kFilesPerFolder = 400;
    static constexpr uint64_t kTotal = uint64_t{kFolders} * kFilesPerFolder;

    // Made once: creating files is slow under Wine.
    static void SetUpTestSuite()
    {
        tree = new TempTree;
        tree->Folder(L"big");
        for (int folder = 0; folder < kFolders; ++folder) {
            std::wstring name = L"big\\f" + std::to_wstring(folder);
            tree->Folder(name);
            for (int file = 0; file < kFilesPerFolder; ++file)
                tree->File(name + L"\\" + std::to_wstring(file), 1);
        }
    }
    static void TearDownTestSuite() { delete tree; }

    // Starts a run and returns once part, but not all, of it is counted.
    static void StartAndWaitForPartOfTheWalk(CSizeEngine& engine, const std::vector<CString>& list)
    {
        engine.SetFolders(list);
        DWORD start = GetTickCount();
        while (engine.GetTotal() < kTotal / 10 && GetTickCount() - start < kRunTimeoutMs)
            Sleep(0);
    }

    static inline TempTree* tree = nullptr;
};

TEST_F(StoppedWalkTest, StoppedRunLeavesTheEntryUnmeasuredAndTheNextRunGivesTheFullTotal)
{
    CSizeEngine engine;
    std::vector<CString> list{Str(tree->Path(L"big\\"))};
    StartAndWaitForPartOfTheWalk(engine, list);
    engine.CancelRun();
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    ASSERT_FALSE(engine.IsFinished()) << "the walk ended before it could be stopped";
    EXPECT_LT(engine.GetTotal(), kTotal);
    EXPECT_EQ(MeasuredSize(engine, tree->Path(L"big\\")), std::nullopt);

    engine.SetFolders(list);
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_TRUE(engine.IsFinished());
    EXPECT_EQ(engine.GetTotal(), kTotal);
    EXPECT_EQ(MeasuredSize(engine, tree->Path(L"big\\")), kTotal);
}

TEST_F(StoppedWalkTest, DestroyingTheEngineDuringAWalkEndsTheWorkerAndItsHelpers)
{
    int before = ThreadsOfThisProcess();
    // The walk's own threads and the watches' one; a file table's is
    // counted where it is read.
    auto engine = std::make_unique<CSizeEngine>(SizeEngineOptions{.useTables = false});
    StartAndWaitForPartOfTheWalk(*engine, {Str(tree->Path(L"big\\"))});
    ASSERT_FALSE(engine->IsFinished()) << "the walk ended before the engine was destroyed";
    EXPECT_EQ(ThreadsOfThisProcess(), before + kWalkThreads + 1) << "the worker, its helpers and the watches' thread";
    engine.reset();
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

// Every thread of the pool stops with the worker, and nothing is added
// after the stop; the next run counts from 0.
TEST_F(StoppedWalkTest, AStopEndsEveryThreadOfThePoolAndTheTotalStandsStill)
{
    ASSERT_GT(kWalkThreads, 1);
    CSizeEngine engine(SizeEngineOptions{.useTables = false});
    // The watches' thread lives with the engine.
    int before = ThreadsOfThisProcess();
    std::vector<CString> list{Str(tree->Path(L"big\\"))};
    StartAndWaitForPartOfTheWalk(engine, list);
    ASSERT_FALSE(engine.IsFinished()) << "the walk ended before it could be stopped";
    ASSERT_EQ(ThreadsOfThisProcess(), before + kWalkThreads);
    engine.CancelRun();
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "a thread of the walk still runs";
    const uint64_t stopped = engine.GetTotal();
    EXPECT_LT(stopped, kTotal);
    Sleep(200);
    EXPECT_EQ(engine.GetTotal(), stopped);

    engine.SetFolders(list);
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), kTotal);
}

struct HeldWalkGate {
    WalkGate gate;
};

// The gate outlives the engine (a base made first): a dropped run's thread
// still calls it.
class HeldWalkTest : protected HeldWalkGate, public SizeEngineTest {
protected:
    HeldWalkTest() : SizeEngineTest(SizeEngineOptions{.walkHook = gate.Hook()}) {}

    void SetUp() override
    {
        SizeEngineTest::SetUp();
        tree.Folder(L"S");
        tree.File(L"S\\f.bin", 4000);
        gate.Hold(S());
    }
    void TearDown() override
    {
        gate.Release();
        ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    }

    std::wstring S() const { return tree.Path(L"S\\"); }

    static std::vector<CString> List(const std::vector<std::wstring>& paths)
    {
        std::vector<CString> list;
        for (const auto& path : paths)
            list.push_back(Str(path));
        return list;
    }
};

// A walk held in a call: the next selection does not wait for it, and its
// total arrives while the held thread is still in its call.
TEST_F(HeldWalkTest, ANewSelectionGoesOnAtOnceAndItsTotalArrives)
{
    engine.SetFolders(List({S()}));
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    engine.SetFolders(List({Q(), R()}));
    EXPECT_EQ(gate.Held(), 1) << "the held call returned before the new selection went on";
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_TRUE(engine.IsFinished());
    EXPECT_EQ(engine.GetTotal(), 320u);
    EXPECT_EQ(engine.StuckRuns(), 1u);
    EXPECT_EQ(gate.Held(), 1);
}

// Sizes that the dropped run finished stay cached; the folder it was held
// in is walked again from the start.
TEST_F(HeldWalkTest, ADroppedRunKeepsWhatItFinishedAndForgetsTheHeldFolder)
{
    engine.SetFolders(List({P(), S()}));
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    tree.File(L"P\\later.bin", 4000);
    engine.SetFolders(List({P(), Q()}));
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 21u) << "P's size from the dropped run, Q walked";
    EXPECT_EQ(MeasuredSize(engine, P()), 1u);
    EXPECT_EQ(MeasuredSize(engine, Q()), 20u);
    EXPECT_EQ(MeasuredSize(engine, S()), std::nullopt);

    gate.Release();
    engine.SetFolders(List({P(), Q(), S()}));
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 4021u);
}

// Past the bound of stuck runs a new run waits, off the caller's thread,
// until one of them ends; the status can tell it is still counting.
TEST_F(HeldWalkTest, PastTheBoundOfStuckRunsANewRunWaitsItsTurn)
{
    tree.Folder(L"T");
    tree.File(L"T\\f.bin", 50000);
    gate.Hold(tree.Path(L"T\\"));
    engine.SetFolders(List({S()}));
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    engine.SetFolders(List({tree.Path(L"T\\")}));
    ASSERT_TRUE(gate.WaitUntilHeld(2));
    engine.SetFolders(List({Q()}));
    EXPECT_EQ(engine.StuckRuns(), kMaxStuckRuns);
    EXPECT_FALSE(engine.WaitForWorker(300)) << "a third run walked beside the stuck ones";
    EXPECT_TRUE(engine.IsCounting());

    gate.Release();
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 20u);
}

TEST_F(HeldWalkTest, DestroyingTheEngineDuringAHeldWalkReturnsWhileTheCallStaysHeld)
{
    auto held = std::make_unique<CSizeEngine>(SizeEngineOptions{.walkHook = gate.Hook()});
    held->SetFolders(List({S()}));
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    held.reset();
    EXPECT_EQ(gate.Held(), 1) << "the engine's end waited for the held call";
}

} // namespace

namespace {

// Counts every listing of each folder, and holds the first listing of one
// folder until released.
class CountingGate {
public:
    CountingGate() : m_reached(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CountingGate() { Release(); }
    void HoldFirst(const std::wstring& folder) { m_held = folder; }
    WalkHook Hook() { return WalkHook{&CountingGate::Call, this}; }
    bool WaitUntilReached() const { return WaitForSingleObject(m_reached.get(), kRunTimeoutMs) == WAIT_OBJECT_0; }
    void Release() { SetEvent(m_release.get()); }
    std::map<std::wstring, int> Listings()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listings;
    }

private:
    static void Call(const std::wstring& folder, void* context)
    {
        auto* gate = static_cast<CountingGate*>(context);
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(gate->m_mutex);
            hold = ++gate->m_listings[folder] == 1 && folder == gate->m_held;
        }
        if (hold) {
            SetEvent(gate->m_reached.get());
            WaitForSingleObject(gate->m_release.get(), kRunTimeoutMs);
        }
    }

    UniqueKernelHandle m_reached, m_release;
    std::wstring m_held;
    std::mutex m_mutex;
    std::map<std::wstring, int> m_listings;
};

// Big holds ten subfolders of two levels each. A second tick while Big is
// walked drops that run, but what it finished is kept: the new run lists
// only Big itself and the folders still open, each once more.
class SecondTickTest : public testing::Test {
protected:
    void SetUp() override
    {
        tree.Folder(L"Big");
        for (int folder = 0; folder < 10; ++folder) {
            const std::wstring name = L"Big\\s" + std::to_wstring(folder);
            tree.Folder(name);
            tree.Folder(name + L"\\inner");
            tree.File(name + L"\\f.bin", 100);
            tree.File(name + L"\\inner\\g.bin", 10);
        }
        tree.Folder(L"Small");
        tree.File(L"Small\\s.bin", 7);
    }
    void TearDown() override
    {
        gate.Release();
        ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    }

    TempTree tree;
    CountingGate gate;
    CSizeEngine engine{SizeEngineOptions{.walkThreads = 1, .walkHook = gate.Hook()}};
};

TEST_F(SecondTickTest, ANewTickDuringAWalkWalksNoFinishedFolderAgain)
{
    const std::wstring big = tree.Path(L"Big\\"), small = tree.Path(L"Small\\");
    const std::wstring held = tree.Path(L"Big\\s5\\inner\\");
    gate.HoldFirst(held);
    engine.SetFolders({Str(big)});
    ASSERT_TRUE(gate.WaitUntilReached());
    engine.SetFolders({Str(big), Str(small)});
    gate.Release();
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 1100u + 7u);

    // Open when the tick came: Big, s5 and the held folder; every other
    // folder was listed once, by the first run or the second.
    const std::wstring open[] = {big, tree.Path(L"Big\\s5\\"), held};
    int listedTwice = 0;
    for (const auto& [folder, count] : gate.Listings()) {
        const bool wasOpen = std::find(std::begin(open), std::end(open), folder) != std::end(open);
        EXPECT_EQ(count, wasOpen ? 2 : 1) << testing::PrintToString(folder);
        listedTwice += count == 2;
    }
    EXPECT_EQ(listedTwice, 3);
    EXPECT_EQ(gate.Listings().size(), 1u + 10 * 2 + 1);

    // Each subfolder's figure, as the walks kept it.
    FolderFigures figures;
    ASSERT_TRUE(engine.FiguresOf(Str(tree.Path(L"Big\\s3\\")), figures));
    EXPECT_EQ(figures.bytes, 110u);
    EXPECT_EQ(figures.files, 2u);
    EXPECT_EQ(figures.folders, 1u);
    ASSERT_TRUE(engine.FiguresOf(Str(big), figures));
    EXPECT_EQ(figures.bytes, 1100u);
    EXPECT_EQ(figures.folders, 20u);
}

// A subtotal lives while its folder stays at or below a selected one, and
// goes on F5; a subfolder of a measured folder, ticked on its own, is a
// lookup.
TEST_F(SecondTickTest, SubtotalsFollowTheSelectionAndGoOnF5)
{
    const std::wstring big = tree.Path(L"Big\\"), s3 = tree.Path(L"Big\\s3\\");
    engine.SetFolders({Str(big)});
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    const int listingsOfS3 = gate.Listings()[s3];
    engine.SetFolders({Str(s3), Str(tree.Path(L"Big\\s4\\"))});
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 220u);
    EXPECT_EQ(gate.Listings()[s3], listingsOfS3) << "a kept subfolder was walked again";
    FolderFigures figures;
    EXPECT_FALSE(engine.FiguresOf(Str(big), figures)) << "Big left the selection";
    EXPECT_FALSE(engine.FiguresOf(Str(tree.Path(L"Big\\s5\\")), figures));
    EXPECT_TRUE(engine.FiguresOf(Str(tree.Path(L"Big\\s3\\inner\\")), figures));

    engine.ForgetSizes();
    EXPECT_FALSE(engine.FiguresOf(Str(s3), figures));
    engine.SetFolders({Str(s3), Str(tree.Path(L"Big\\s4\\"))});
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(gate.Listings()[s3], listingsOfS3 + 1) << "F5 walks it again";
}

// The disk told of changes, gathered until every expected folder is named.
std::set<std::wstring> ChangesNaming(CSizeEngine& engine, const std::set<std::wstring>& expected)
{
    std::set<std::wstring> changed;
    for (int wait = 0; wait < 200 && !std::includes(changed.begin(), changed.end(), expected.begin(), expected.end());
         ++wait) {
        for (std::wstring& folder : engine.ForgetDiskChanges().changed)
            changed.insert(std::move(folder));
        Sleep(50);
    }
    return changed;
}

// A file written deep in a watched folder: the change names its folder,
// and the run after it lists only that folder and those above it, once
// each, and ends in the exact figure. A subfolder deleted: it goes from the
// store with what was below it, and the total without it.
TEST_F(SecondTickTest, AChangeOnTheDiskIsWalkedAloneAndAFolderGoneLeavesTheStore)
{
    const std::wstring big = tree.Path(L"Big\\"), inner = tree.Path(L"Big\\s3\\inner\\");
    engine.SetFolders({Str(big)});
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    ASSERT_EQ(engine.GetTotal(), 1100u);
    // The watch starts on its own thread.
    for (int wait = 0; wait < 200 && !engine.IsWatched(Str(big)); ++wait)
        Sleep(50);
    ASSERT_TRUE(engine.IsWatched(Str(big)));
    const std::map<std::wstring, int> before = gate.Listings();

    // Held open as a listing holds them: Wine tells of a folder below a
    // watched one only once it has been opened since the watch began, and
    // does not always keep telling of one the walk opened and closed.
    // Windows tells every change below the watch.
    std::vector<UniqueFileHandle> open;
    for (const std::wstring& folder : {tree.Path(L"Big"), tree.Path(L"Big\\s3"), tree.Path(L"Big\\s3\\inner")}) {
        open.emplace_back(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(open.back());
    }
    tree.File(L"Big\\s3\\inner\\new.bin", 50);
    const std::set<std::wstring> changed = ChangesNaming(engine, {inner});
    EXPECT_TRUE(changed.count(inner)) << testing::PrintToString(changed);
    engine.SetFolders({Str(big)});
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 1150u);
    std::map<std::wstring, int> listedAgain;
    for (const auto& [folder, count] : gate.Listings()) {
        const auto was = before.find(folder);
        if (count != (was == before.end() ? 0 : was->second))
            listedAgain[folder] = count - (was == before.end() ? 0 : was->second);
    }
    EXPECT_EQ(listedAgain, (std::map<std::wstring, int>{{big, 1}, {tree.Path(L"Big\\s3\\"), 1}, {inner, 1}}));

    RemoveTree(tree.Path(L"Big\\s5\\"));
    ChangesNaming(engine, {big});
    engine.SetFolders({Str(big)});
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    EXPECT_EQ(engine.GetTotal(), 1150u - 110u);
    FolderFigures figures;
    EXPECT_FALSE(engine.FiguresOf(Str(tree.Path(L"Big\\s5\\inner\\")), figures)) << "a folder gone is still kept";
}

// Past kMaxWatchedFolders, the other selected folders are not watched.
TEST(SizeEngineWatches, AtMost64FoldersAreWatched)
{
    TempTree tree;
    std::vector<CString> folders;
    for (size_t folder = 0; folder <= kMaxWatchedFolders; ++folder) {
        tree.Folder(L"w" + std::to_wstring(folder));
        folders.push_back(Str(tree.Path(L"w" + std::to_wstring(folder) + L"\\")));
    }
    CSizeEngine engine;
    engine.SetFolders(folders);
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    for (int wait = 0; wait < 200 && !engine.IsWatched(folders[kMaxWatchedFolders - 1]); ++wait)
        Sleep(50);
    EXPECT_TRUE(engine.IsWatched(folders.front()));
    EXPECT_TRUE(engine.IsWatched(folders[kMaxWatchedFolders - 1]));
    EXPECT_FALSE(engine.IsWatched(folders.back()));
}

// Whether each selected folder was watched by the time its walk first read it.
struct WatchedWhenRead {
    CSizeEngine* engine = nullptr;
    std::mutex mutex;
    std::map<std::wstring, bool> firstRead;
};

void NoteWhetherWatched(const std::wstring& folder, void* context)
{
    auto& seen = *static_cast<WatchedWhenRead*>(context);
    std::wstring root = folder;
    if (root.back() != L'\\')
        root += L'\\';
    const bool watched = seen.engine->IsWatched(Str(root));
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.firstRead.emplace(root, watched);
}

// A walk reads a selected folder only once its watch is on: a change made
// after the read is told. Under Wine, only then is a folder below the
// watched one told of at all.
TEST(SizeEngineWatches, AWalkReadsItsFolderOnlyOnceItIsWatched)
{
    TempTree tree;
    WatchedWhenRead seen;
    CSizeEngine engine(SizeEngineOptions{.walkHook = WalkHook{&NoteWhetherWatched, &seen}});
    seen.engine = &engine;
    // Sixteen in one selection: their watches start one after the other
    // while the walk goes through them, the first few read before their
    // watch is on where the walk does not wait.
    std::map<std::wstring, bool> expected;
    std::vector<CString> folders;
    for (int folder = 0; folder < 16; ++folder) {
        const std::wstring name = L"w" + std::to_wstring(folder);
        tree.Folder(name);
        folders.push_back(Str(tree.Path(name + L"\\")));
        expected[tree.Path(name + L"\\")] = true;
    }
    engine.SetFolders(folders);
    ASSERT_TRUE(engine.WaitForWorker(kRunTimeoutMs));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(seen.firstRead, expected);
}

// A folder that can't be watched (gone from the disk) is left unwatched,
// and the next selection still ends and starts the others' watches.
TEST(SizeEngineWatches, AFolderThatCannotBeWatchedLeavesTheOthersWatched)
{
    TempTree tree;
    tree.Folder(L"here");
    tree.Folder(L"there");
    const CString here = Str(tree.Path(L"here\\")), there = Str(tree.Path(L"there\\"));
    CSizeEngine engine;
    engine.SetFolders({Str(tree.Path(L"gone\\")), here});
    for (int wait = 0; wait < 200 && !engine.IsWatched(here); ++wait)
        Sleep(50);
    EXPECT_TRUE(engine.IsWatched(here));
    EXPECT_FALSE(engine.IsWatched(Str(tree.Path(L"gone\\"))));
    engine.SetFolders({there});
    for (int wait = 0; wait < 200 && (!engine.IsWatched(there) || engine.IsWatched(here)); ++wait)
        Sleep(50);
    EXPECT_TRUE(engine.IsWatched(there));
    EXPECT_FALSE(engine.IsWatched(here));
}

} // namespace
