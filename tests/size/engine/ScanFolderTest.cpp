#include "size/engine/SizeEngine.h"
#include "size/walk/WalkStep.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One folder measured as a tick measures it: a run of the engine's own.
uint64_t Scan(const std::wstring& path)
{
    CSizeEngine engine;
    engine.SetFolders({CString(path.c_str())});
    EXPECT_TRUE(engine.WaitForWorker(30000));
    return engine.GetTotal();
}

TEST(ScanFolder, AddsEveryFileBelowTheFolder)
{
    TempTree tree;
    tree.File(L"a.bin", 100);
    tree.Folder(L"sub");
    tree.File(L"sub\\b.bin", 2000);
    tree.Folder(L"sub\\deeper");
    tree.File(L"sub\\deeper\\c.bin", 30000);
    tree.File(L"hidden.bin", 7, FILE_ATTRIBUTE_HIDDEN);
    tree.File(L"system.bin", 11, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
    tree.Folder(L"empty");

    EXPECT_EQ(Scan(tree.Root()), 100u + 2000u + 30000u + 7u + 11u);
}

TEST(ScanFolder, EmptyFolderAddsNothing)
{
    TempTree tree;
    EXPECT_EQ(Scan(tree.Root()), 0u);
}

TEST(ScanFolder, PathWithoutFinalBackslashIsWalkedAlike)
{
    TempTree tree;
    tree.Folder(L"sub");
    tree.File(L"sub\\x.bin", 4321);
    std::wstring withoutBackslash = tree.Root().substr(0, tree.Root().size() - 1);
    EXPECT_EQ(Scan(withoutBackslash), 4321u);
    EXPECT_EQ(Scan(tree.Root()), 4321u);
}

TEST(ScanFolder, FilesOfFourGigabytesAndMoreCountInFull)
{
    TempTree tree;
    tree.File(L"huge.bin", uint64_t{5} << 30);
    tree.File(L"small.bin", 3);
    EXPECT_EQ(Scan(tree.Root()), (uint64_t{5} << 30) + 3);
}

// X:\links is made by the test harness with a native directory link
// (walked\link -> target), which Wine lists as a reparse point and follows;
// links made through CreateSymbolicLinkW cannot be followed under Wine, so
// they could not show that the walk skips them.
TEST(ScanFolder, DirectoryLinkInsideTheWalkAddsNothing)
{
    ASSERT_NE(GetFileAttributesW(L"X:\\links\\walked\\link") & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the harness's link is missing or not a reparse point";
    EXPECT_EQ(Scan(L"X:\\links\\walked\\"), 10u);
}

// A ticked link counts nothing, as it does inside a ticked folder: with its
// target ticked too, the target counts once.
TEST(ScanFolder, ATickedFolderLinkAddsNothing)
{
    EXPECT_EQ(Scan(L"X:\\links\\walked\\link\\"), 0u);
    EXPECT_EQ(Scan(L"X:\\links\\walked\\link"), 0u);
    EXPECT_EQ(Scan(L"X:\\links\\target\\"), uint64_t{1} << 20);
    CSizeEngine engine;
    engine.SetFolders({CString(L"X:\\links\\walked\\link\\"), CString(L"X:\\links\\target\\")});
    ASSERT_TRUE(engine.WaitForWorker(30000));
    EXPECT_EQ(engine.GetTotal(), uint64_t{1} << 20);
    // Roots have no listing of their own to be looked up in: they are walked.
    EXPECT_FALSE(IsLinkFolder(L"X:\\"));
    EXPECT_FALSE(IsLinkFolder(L"X:"));
    EXPECT_FALSE(IsLinkFolder(L"\\\\server\\share\\"));
    EXPECT_TRUE(IsLinkFolder(L"X:\\links\\walked\\link\\"));
    EXPECT_FALSE(IsLinkFolder(L"X:\\links\\walked\\"));
}

TEST(ScanFolder, FolderThatCannotBeListedAddsNothing)
{
    EXPECT_EQ(Scan(L"Q:\\no\\such\\folder\\"), 0u);
    TempTree tree;
    tree.File(L"plain.bin", 5);
    EXPECT_EQ(Scan(tree.Path(L"plain.bin")), 0u);
}

// X:\tree\locked is a mode-000 folder made by the test harness; this prefix's
// processes cannot override that, so it cannot be listed, as for any user.
TEST(ScanFolder, SubfolderThatCannotBeListedAddsNothingAndTheWalkGoesOn)
{
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(L"X:\\tree\\locked\\*", &entry);
    ASSERT_EQ(search, INVALID_HANDLE_VALUE) << "the harness's locked folder is listable";
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    TempTree tree(L"X:\\tree\\");
    tree.File(L"before.bin", 40);
    tree.Folder(L"sub");
    tree.File(L"sub\\after.bin", 2);
    EXPECT_EQ(Scan(L"X:\\tree\\"), 42u);
}

// X:\colons: plain.bin (10 bytes), x:y.bin (1,000) and sub\a:b:c (100), as
// a share served by another system can list them (made by the harness).
TEST(ScanFolder, FilesWhoseNamesHoldAColonCount)
{
    EXPECT_EQ(Scan(L"X:\\colons\\"), 1110u);
}

} // namespace
