#include "size/walk/FolderStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The one store of figures: a tree of names, pruned to the selection, and
// within its budget the deepest folders go first.
namespace {

const std::atomic<bool> kGoOn{false};

std::set<std::wstring> FoundAmong(const FolderStore& store, const std::vector<std::wstring>& folders)
{
    std::set<std::wstring> found;
    FolderFigures figures;
    for (const std::wstring& folder : folders) {
        if (store.Find(folder, figures))
            found.insert(folder);
    }
    return found;
}

TEST(FolderStore, AFolderIsFoundWithOrWithoutItsFinalBackslashAndNamesMatchExactly)
{
    FolderStore store;
    store.Keep(L"C:\\a\\", FolderFigures{10, 2, 1}, kGoOn);
    store.Keep(L"C:\\a\\b", FolderFigures{4, 1, 0, false}, kGoOn);
    store.Keep(L"\\\\server\\share\\a\\", FolderFigures{5, 1, 0}, kGoOn);
    FolderFigures figures;
    ASSERT_TRUE(store.Find(L"C:\\a", figures));
    EXPECT_EQ(figures.bytes, 10u);
    EXPECT_EQ(figures.files, 2u);
    EXPECT_EQ(figures.folders, 1u);
    EXPECT_TRUE(figures.counted);
    ASSERT_TRUE(store.Find(L"C:\\a\\b\\", figures));
    EXPECT_EQ(figures.bytes, 4u);
    EXPECT_FALSE(figures.counted);
    ASSERT_TRUE(store.Find(L"\\\\server\\share\\a", figures));
    EXPECT_EQ(figures.bytes, 5u);
    EXPECT_FALSE(store.Find(L"C:\\A\\", figures)) << "paths are kept as the walk met them";
    EXPECT_FALSE(store.Find(L"C:\\", figures)) << "a name on the way has no figure of its own";
    EXPECT_FALSE(store.Find(L"\\\\server\\share\\", figures));
    EXPECT_FALSE(store.Find(L"share\\a\\", figures)) << "a share's path is not a drive's";
    EXPECT_EQ(store.Count(), 3u);

    const std::vector<std::wstring_view> rows{L"C:\\a\\b\\", L"C:\\x\\", L"C:\\a\\"};
    std::vector<std::optional<FolderFigures>> found(rows.size());
    store.FindEach(rows, found);
    ASSERT_TRUE(found[0] && found[2]);
    EXPECT_FALSE(found[1]);
    EXPECT_EQ(found[0]->bytes, 4u);
    EXPECT_EQ(found[2]->bytes, 10u);
}

// Pruned to the selection: a folder goes when it is neither a selected one
// nor below one; a sibling whose name starts like a selected one's goes
// too, and a name above a selected folder keeps no figure.
TEST(FolderStore, PruningKeepsWhatIsAtOrBelowASelectedFolder)
{
    FolderStore store;
    const std::vector<std::wstring> all{L"C:\\a\\", L"C:\\a\\b\\", L"C:\\a\\b\\c\\", L"C:\\ab\\", L"C:\\x\\y\\", L"D:\\a\\"};
    for (const std::wstring& folder : all)
        store.Keep(folder, FolderFigures{1, 1, 0}, kGoOn);
    const uint64_t before = store.Generation();
    const std::vector<std::wstring> topmost{L"C:\\a\\b\\", L"C:\\x"};
    store.KeepOnlyBelow(topmost);
    EXPECT_NE(store.Generation(), before);
    EXPECT_EQ(FoundAmong(store, all), (std::set<std::wstring>{L"C:\\a\\b\\", L"C:\\a\\b\\c\\", L"C:\\x\\y\\"}));
    EXPECT_EQ(store.Count(), 3u);

    // F5: every figure goes, and the selected folders take new ones.
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(FoundAmong(store, all).empty());
    store.Keep(L"C:\\a\\b\\", FolderFigures{9, 1, 0}, kGoOn);
    EXPECT_EQ(FoundAmong(store, all), (std::set<std::wstring>{L"C:\\a\\b\\"}));
}

TEST(FolderStore, NothingIsKeptFromAWalkLetGo)
{
    FolderStore store;
    const std::atomic<bool> letGo{true};
    store.Keep(L"C:\\gone\\", FolderFigures{1, 1, 0}, letGo);
    EXPECT_EQ(store.Count(), 0u);
    FolderFigures figures;
    EXPECT_FALSE(store.Find(L"C:\\gone\\", figures));
}

// C:\t selected, four levels of three below it, kept as a walk keeps them:
// each folder after the folders below it. Past the budget the deepest
// level goes first; what stays is every folder down to some depth, and
// nothing below it, so no folder is blank above one that shows.
TEST(FolderStore, PastItsBudgetTheDeepestFoldersGoFirstAndNoFolderIsBlankAboveOne)
{
    struct Case {
        size_t budget;
        size_t keptLevels; // below C:\t
    };
    for (const Case& test : {Case{200, 4}, Case{60, 3}, Case{30, 2}, Case{8, 1}}) {
        SCOPED_TRACE(test.budget);
        FolderStore store(FolderStoreBudget{.folders = test.budget});
        const std::vector<std::wstring> topmost{L"C:\\t\\"};
        store.KeepOnlyBelow(topmost);
        std::vector<std::vector<std::wstring>> levels(5);
        // Post-order, as a walk finishes them.
        auto walk = [&](auto& self, const std::wstring& folder, size_t level) -> void {
            if (level < 4) {
                for (int child = 0; child < 3; ++child)
                    self(self, folder + std::to_wstring(child) + L"\\", level + 1);
            }
            levels[level].push_back(folder);
            store.Keep(folder, FolderFigures{level, 0, 0}, kGoOn);
        };
        walk(walk, L"C:\\t\\", 0);
        for (size_t level = 0; level < levels.size(); ++level) {
            const size_t found = FoundAmong(store, levels[level]).size();
            EXPECT_EQ(found, level <= test.keptLevels ? levels[level].size() : 0u) << "level " << level;
        }
        EXPECT_LE(store.Count(), test.budget);
    }
}

// A folder's own record, its parent link and its slots of the index: at
// most 40 bytes beside its name.
TEST(FolderStore, AFolderCostsAtMost40BytesBesideItsName)
{
    FolderStore store;
    size_t folders = 0;
    for (int outer = 0; outer < 400; ++outer) {
        const std::wstring parent = L"C:\\tree\\" + std::to_wstring(outer) + L"\\";
        for (int inner = 0; inner < 500; ++inner)
            store.Keep(parent + std::to_wstring(inner), FolderFigures{1, 1, 0}, kGoOn);
        folders += 501;
        if (outer % 37 == 0 || outer == 399) {
            ASSERT_LE(store.BytesBesideNames(), 40u * folders + (size_t{1} << 18)) << folders << " folders";
        }
    }
    EXPECT_EQ(store.Count(), 400u * 500);
    FolderFigures figures;
    EXPECT_TRUE(store.Find(L"C:\\tree\\399\\499\\", figures));
    EXPECT_LE(store.BytesBesideNames(), 40u * folders);
}

// Many prunes and refills: what stays is found, with its own figure, and
// the names freed on the way are reused.
TEST(FolderStore, PrunedAndRefilledOftenItFindsEachFolderWithItsOwnFigure)
{
    FolderStore store;
    size_t bytesAfterTheFirstRounds = 0;
    for (int round = 0; round < 30; ++round) {
        const std::wstring root = L"C:\\r" + std::to_wstring(round % 3) + L"\\";
        const std::vector<std::wstring> topmost{root};
        store.KeepOnlyBelow(topmost);
        for (int folder = 0; folder < 2000; ++folder)
            store.Keep(root + L"f" + std::to_wstring(folder) + L"\\", FolderFigures{uint64_t(round * 10000 + folder), 0, 0},
                       kGoOn);
        FolderFigures figures;
        for (int folder = 0; folder < 2000; folder += 97) {
            ASSERT_TRUE(store.Find(root + L"f" + std::to_wstring(folder), figures)) << round << " " << folder;
            EXPECT_EQ(figures.bytes, uint64_t(round * 10000 + folder));
        }
        EXPECT_EQ(store.Count(), 2000u);
        if (round == 2)
            bytesAfterTheFirstRounds = store.BytesBesideNames();
    }
    EXPECT_EQ(store.BytesBesideNames(), bytesAfterTheFirstRounds) << "the freed folders' room was not used again";
}

// A change on the disk: the changed folder's figures go with those above
// it up to the selected folder, its siblings' and its subfolders' stay; a
// folder that went takes those below it along.
TEST(FolderStore, AChangeForgetsTheFolderAndThoseAboveItAndAFolderGoneWhatLiesBelow)
{
    FolderStore store;
    const std::vector<std::wstring> topmost{L"C:\\t\\"};
    store.KeepOnlyBelow(topmost);
    const std::vector<std::wstring> all{L"C:\\t\\", L"C:\\t\\a\\", L"C:\\t\\a\\x\\", L"C:\\t\\a\\x\\deep\\",
                                        L"C:\\t\\a\\y\\", L"C:\\t\\b\\"};
    auto fill = [&] {
        for (const std::wstring& folder : all)
            store.Keep(folder, FolderFigures{1, 1, 0}, kGoOn);
    };
    struct Case {
        const wchar_t* changed;
        bool gone;
        std::set<std::wstring> kept;
    };
    const Case cases[] = {
        {L"C:\\t\\a\\x\\", false, {L"C:\\t\\a\\x\\deep\\", L"C:\\t\\a\\y\\", L"C:\\t\\b\\"}},
        {L"C:\\t\\a\\x\\", true, {L"C:\\t\\a\\y\\", L"C:\\t\\b\\"}},
        {L"C:\\t\\", false, {L"C:\\t\\a\\", L"C:\\t\\a\\x\\", L"C:\\t\\a\\x\\deep\\", L"C:\\t\\a\\y\\", L"C:\\t\\b\\"}},
        // A folder the store never held: those above it go all the same.
        {L"C:\\t\\a\\new\\", false, {L"C:\\t\\a\\x\\", L"C:\\t\\a\\x\\deep\\", L"C:\\t\\a\\y\\", L"C:\\t\\b\\"}},
    };
    for (const Case& test : cases) {
        store.Clear();
        fill();
        const uint64_t generation = store.Generation();
        store.Forget(test.changed, test.gone);
        EXPECT_EQ(FoundAmong(store, all), test.kept) << testing::PrintToString(std::wstring(test.changed));
        EXPECT_EQ(store.Count(), test.kept.size());
        EXPECT_NE(store.Generation(), generation) << "a view would not draw anew";
    }

    // Many at once, as a delete of several folders comes: each gone one
    // takes what lies below it, a changed one only those above it.
    store.Clear();
    fill();
    const std::vector<std::wstring> changed{L"C:\\t\\b\\"}, gone{L"C:\\t\\a\\x\\", L"C:\\t\\a\\y\\"};
    store.Forget(changed, gone);
    EXPECT_EQ(FoundAmong(store, all), std::set<std::wstring>{});
    store.Clear();
    fill();
    store.Forget(std::vector<std::wstring>{}, std::vector<std::wstring>{L"C:\\t\\a\\x\\deep\\", L"C:\\t\\b\\"});
    EXPECT_EQ(FoundAmong(store, all), (std::set<std::wstring>{L"C:\\t\\a\\y\\"}));
}

} // namespace
