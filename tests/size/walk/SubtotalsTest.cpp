#include "size/walk/FolderWalk.h"
#include "size/walk/FolderStore.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The subtotals a walk keeps of the folders it finishes, and takes instead
// of walking a folder again.
namespace {

const std::atomic<bool> kGoOn{false};

// A tree whose every folder has a figure of its own: files whose sizes
// are powers of two show any file counted twice or missed.
class SubtotalsWalkTest : public testing::Test {
protected:
    void SetUp() override
    {
        uint64_t size = 1;
        for (const wchar_t* folder : {L"a", L"a\\b", L"a\\b\\c", L"a\\d", L"e", L"e\\f", L"e\\f\\g", L"e\\f\\g\\h"})
            tree.Folder(folder);
        for (const wchar_t* file : {L"top", L"a\\1", L"a\\b\\2", L"a\\b\\c\\3", L"a\\b\\c\\4", L"a\\d\\5", L"e\\f\\g\\h\\6"}) {
            tree.File(file, size);
            size *= 2;
        }
    }

    // What a walk of that folder alone counts.
    FolderFigures WalkAlone(const std::wstring& folder)
    {
        std::atomic<bool> cancel{false};
        std::atomic<uint64_t> total{0};
        FolderStore kept;
        FolderWalk walk(cancel, total, {}, nullptr, &kept);
        walk.Run(folder, 1);
        FolderFigures figures;
        EXPECT_TRUE(kept.Find(folder, figures));
        EXPECT_EQ(figures.bytes, total.load());
        return figures;
    }

    std::wstring Path(const wchar_t* relative) { return tree.Path(relative) + L"\\"; }

    TempTree tree{L"X:\\pool\\"};
};

TEST_F(SubtotalsWalkTest, EveryFolderAWalkFinishesIsKeptAsItsOwnWalkCountsIt)
{
    const std::vector<const wchar_t*> folders{L"a", L"a\\b", L"a\\b\\c", L"a\\d", L"e", L"e\\f", L"e\\f\\g", L"e\\f\\g\\h"};
    std::map<std::wstring, FolderFigures> alone;
    for (const wchar_t* folder : folders)
        alone[Path(folder)] = WalkAlone(Path(folder));
    EXPECT_EQ(alone[Path(L"a")].bytes, 2u + 4 + 8 + 16 + 32);
    EXPECT_EQ(alone[Path(L"a")].files, 5u);
    EXPECT_EQ(alone[Path(L"a")].folders, 3u);

    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> cancel{false};
        std::atomic<uint64_t> total{0};
        FolderStore kept;
        FolderWalk walk(cancel, total, {}, nullptr, &kept);
        walk.Run(tree.Root(), threads);
        EXPECT_EQ(kept.Count(), folders.size() + 1) << "the walked folder and each below it";
        FolderFigures figures;
        ASSERT_TRUE(kept.Find(tree.Root(), figures));
        EXPECT_EQ(figures.bytes, 127u);
        EXPECT_EQ(figures.files, 7u);
        EXPECT_EQ(figures.folders, folders.size());
        for (const auto& [folder, expected] : alone) {
            ASSERT_TRUE(kept.Find(folder, figures)) << testing::PrintToString(folder);
            EXPECT_EQ(figures.bytes, expected.bytes) << testing::PrintToString(folder);
            EXPECT_EQ(figures.files, expected.files) << testing::PrintToString(folder);
            EXPECT_EQ(figures.folders, expected.folders) << testing::PrintToString(folder);
        }
    }
}

// Records every folder a walk lists.
struct ListedFolders {
    static void Call(const std::wstring& folder, void* context)
    {
        auto* listed = static_cast<ListedFolders*>(context);
        std::lock_guard<std::mutex> lock(listed->mutex);
        listed->folders.push_back(folder);
    }
    WalkHook Hook() { return WalkHook{&ListedFolders::Call, this}; }
    std::mutex mutex;
    std::vector<std::wstring> folders;
};

// A kept folder is taken, not listed: a figure planted for it shows in the
// total and in every folder above it.
TEST_F(SubtotalsWalkTest, AKeptFolderIsTakenAsKeptAndNotListed)
{
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    FolderStore kept;
    kept.Keep(Path(L"a\\b"), FolderFigures{1000, 7, 3}, kGoOn);
    ListedFolders listed;
    FolderWalk walk(cancel, total, listed.Hook(), nullptr, &kept);
    walk.Run(Path(L"a"), 2);
    for (const std::wstring& folder : listed.folders)
        EXPECT_FALSE(folder.starts_with(Path(L"a\\b"))) << testing::PrintToString(folder);
    EXPECT_EQ(listed.folders.size(), 2u) << "a and a\\d";
    EXPECT_EQ(total.load(), 2u + 1000 + 32);
    FolderFigures figures;
    ASSERT_TRUE(kept.Find(Path(L"a"), figures));
    EXPECT_EQ(figures.bytes, 2u + 1000 + 32);
    EXPECT_EQ(figures.files, 2u + 7);
    EXPECT_EQ(figures.folders, 3u + 1 + 1) << "b with its three, and d";
}

// A walk cancelled while a folder is held keeps the folders it finished,
// each whole, and none of those still open.
TEST_F(SubtotalsWalkTest, ACancelledWalkKeepsOnlyWholeFolders)
{
    struct Canceller {
        static void Call(const std::wstring& folder, void* context)
        {
            auto* self = static_cast<Canceller*>(context);
            if (folder == self->at)
                self->cancel = true;
        }
        std::wstring at;
        std::atomic<bool> cancel{false};
    } canceller{Path(L"e\\f")};
    std::atomic<uint64_t> total{0};
    FolderStore kept;
    FolderWalk walk(canceller.cancel, total, WalkHook{&Canceller::Call, &canceller}, nullptr, &kept);
    walk.Run(tree.Root(), 1);
    FolderFigures figures;
    for (const wchar_t* open : {L"", L"e", L"e\\f", L"e\\f\\g", L"e\\f\\g\\h"})
        EXPECT_FALSE(kept.Find(open[0] ? Path(open) : tree.Root(), figures)) << testing::PrintToString(open);
    for (const wchar_t* folder : {L"a", L"a\\b", L"a\\b\\c", L"a\\d"}) {
        if (!kept.Find(Path(folder), figures))
            continue; // listed after e, in the order the volume gives
        EXPECT_EQ(figures.bytes, WalkAlone(Path(folder)).bytes) << testing::PrintToString(folder);
    }
}

// A folder that cannot be listed (X:\pool\locked, mode 000 for this prefix)
// counts nothing, as the walk counts it, but that is no figure to keep:
// neither it nor any folder above it is kept; its siblings are.
TEST_F(SubtotalsWalkTest, AFolderThatCannotBeListedIsNotKeptNorAnyFolderAboveIt)
{
    ASSERT_NE(GetFileAttributesW(L"X:\\pool\\locked"), INVALID_FILE_ATTRIBUTES) << "the harness's locked folder";
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    FolderStore kept;
    FolderWalk walk(cancel, total, {}, nullptr, &kept);
    walk.Run(L"X:\\pool\\", 1);
    FolderFigures figures;
    EXPECT_FALSE(kept.Find(L"X:\\pool\\locked\\", figures));
    EXPECT_FALSE(kept.Find(L"X:\\pool\\", figures));
    ASSERT_TRUE(kept.Find(tree.Root(), figures));
    EXPECT_EQ(figures.bytes, 127u);
}

} // namespace
