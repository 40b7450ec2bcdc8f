#include "size/walk/FolderWalk.h"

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

} // namespace
