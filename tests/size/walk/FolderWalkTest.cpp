#include "framework/UniqueHandle.h"
#include "size/walk/FolderWalk.h"
#include "size/walk/FolderStore.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

struct WalkResult {
    uint64_t bytes;
    uint64_t files;
};

WalkResult Walk(const std::wstring& root, int threads)
{
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    FolderWalk walk(cancel, total);
    walk.Run(root, threads);
    return WalkResult{total.load(), walk.Files()};
}

// Beside X:\pool\locked, a mode-000 folder that no process of this prefix
// may list (made by the test harness for this test alone): wide folders, a
// deep chain, files of sizes that would show any file counted twice or
// missed.
class FolderWalkTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(GetFileAttributesW(L"X:\\pool\\locked"), INVALID_FILE_ATTRIBUTES) << "the harness's locked folder";
        uint64_t size = 1;
        for (int folder = 0; folder < 12; ++folder) {
            std::wstring name = L"wide" + std::to_wstring(folder);
            tree.Folder(name);
            for (int sub = 0; sub < 5; ++sub) {
                std::wstring subName = name + L"\\s" + std::to_wstring(sub);
                tree.Folder(subName);
                for (int file = 0; file < 3; ++file)
                    AddFile(subName + L"\\f" + std::to_wstring(file), size++);
            }
        }
        std::wstring chain = L"chain";
        tree.Folder(chain);
        for (int level = 0; level < 60; ++level) {
            chain += L"\\c";
            tree.Folder(chain);
            AddFile(chain + L"\\f", 1000 + level);
        }
        AddFile(L"top.bin", uint64_t{5} << 30);
    }

    void AddFile(const std::wstring& relative, uint64_t size)
    {
        tree.File(relative, size);
        expected.bytes += size;
        ++expected.files;
    }

    TempTree tree{L"X:\\pool\\"};
    WalkResult expected{0, 0};
};

TEST_F(FolderWalkTest, ThePoolCountsWhatOneThreadCounts)
{
    // The locked folder sits in the walked tree: it adds nothing, and the
    // walk goes on past it.
    for (int threads : {1, 2, kWalkThreads, 8}) {
        WalkResult result = Walk(L"X:\\pool\\", threads);
        EXPECT_EQ(result.bytes, expected.bytes) << threads << " threads";
        EXPECT_EQ(result.files, expected.files) << threads << " threads";
    }
}

// X:\links: walked\link is a native directory link to target, which Wine
// follows (made by the test harness).
TEST(FolderWalk, NoThreadFollowsAFolderLink)
{
    for (int threads : {1, kWalkThreads}) {
        WalkResult inside = Walk(L"X:\\links\\walked\\", threads);
        EXPECT_EQ(inside.bytes, 10u) << threads << " threads";
        EXPECT_EQ(inside.files, 1u) << threads << " threads";
        // A selected folder that is itself a link is measured through it.
        EXPECT_EQ(Walk(L"X:\\links\\walked\\link", threads).bytes, uint64_t{1} << 20) << threads << " threads";
    }
}

TEST(FolderWalk, AFolderThatCannotBeListedAddsNothing)
{
    for (int threads : {1, kWalkThreads}) {
        EXPECT_EQ(Walk(L"X:\\pool\\locked\\", threads).files, 0u);
        EXPECT_EQ(Walk(L"Q:\\no\\such\\folder", threads).bytes, 0u);
    }
}

TEST(FolderWalk, ACancelRaisedBeforeTheStartAddsNothing)
{
    TempTree tree;
    tree.File(L"a.bin", 100);
    std::atomic<bool> cancel{true};
    std::atomic<uint64_t> total{0};
    FolderWalk walk(cancel, total);
    walk.Run(tree.Root(), 1);
    EXPECT_EQ(total.load(), 0u);
}

struct WalkOnThread {
    std::wstring path;
    std::atomic<uint64_t> total{0};
};

DWORD WINAPI WalkThreadMain(LPVOID parameter)
{
    auto* walked = static_cast<WalkOnThread*>(parameter);
    const std::atomic<bool> cancel{false};
    FolderWalk walk(cancel, walked->total);
    walk.Run(walked->path, 1);
    return 0;
}

// 300 levels on a 64 KB stack: a walk that kept one listing record and one
// path per level on the stack would overflow it long before the bottom.
// Wine lists such paths; on Windows the extended-length form reaches them.
TEST(FolderWalk, SurvivesAVeryDeepTree)
{
    TempTree tree;
    std::wstring relative;
    constexpr int depth = 300;
    for (int level = 0; level < depth; ++level) {
        relative += L"d";
        ASSERT_TRUE(CreateDirectoryW(tree.Path(relative).c_str(), nullptr)) << "level " << level;
        relative += L"\\";
    }
    tree.File(L"top.bin", 9);
    tree.File(relative + L"bottom.bin", 5);
    ASSERT_EQ(GetFileAttributesW(tree.Path(relative + L"bottom.bin").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    WalkOnThread walked{tree.Root()};
    constexpr SIZE_T kSmallStack = 64 * 1024;
    UniqueKernelHandle thread(
        CreateThread(nullptr, kSmallStack, &WalkThreadMain, &walked, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread.get(), 60000), WAIT_OBJECT_0);
    DWORD exitCode = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeThread(thread.get(), &exitCode));
    EXPECT_EQ(exitCode, 0u) << "the walk's thread died";
    EXPECT_EQ(walked.total.load(), 9u + 5u);
}

// X:\colons (made by the test harness) holds plain.bin (10 bytes), x:y.bin
// (1,000) and sub\a:b:c (100): names no Windows file system allows, but
// Wine lists them from Linux, as a share served by another system can. A
// file's size needs no path: each counts.
bool ListsName(const wchar_t* pattern, const std::wstring& name)
{
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileW(pattern, &entry));
    for (bool more = search.is_valid(); more; more = FindNextFileW(search.get(), &entry) != FALSE) {
        if (name == entry.cFileName)
            return true;
    }
    return false;
}

TEST(FolderWalk, EveryFileCountsWhateverItsName)
{
    ASSERT_TRUE(ListsName(L"X:\\colons\\*", L"x:y.bin")) << "the platform does not list the harness's x:y.bin";
    for (int threads : {1, 4}) {
        const WalkResult walked = Walk(L"X:\\colons\\", threads);
        EXPECT_EQ(walked.bytes, 1110u) << threads << " threads";
        EXPECT_EQ(walked.files, 3u) << threads << " threads";
    }
}

// X:\odd-folder holds own.bin (7 bytes) and odd:dir\f.bin (5): a folder
// whose name can make no path is passed over, and the folder around it,
// whose figure is then not whole, is not kept, as after a listing that
// failed.
TEST(FolderWalk, AFolderWhoseNameCanMakeNoPathIsPassedOverAndItsParentNotKept)
{
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> total{0};
    FolderStore kept;
    FolderWalk walk(cancel, total, {}, nullptr, &kept);
    walk.Run(L"X:\\odd-folder\\", 1);
    EXPECT_EQ(total.load(), 7u);
    FolderFigures figures;
    EXPECT_FALSE(kept.Find(L"X:\\odd-folder\\", figures)) << "a folder of a figure that is not whole was kept";
}

} // namespace
