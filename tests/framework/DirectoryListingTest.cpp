/*
 * Checks how folder paths are turned into search patterns and how a listing behaves from its
 * opening to its end. The path tests compare plain strings and touch no disk; the listing tests
 * build real folders in a TempTree and read them back. Names drains a listing through Next, and
 * only then can IsComplete tell a listing that reached its end from one that failed. An empty
 * result alone does not tell the two apart, so the tests check both.
 */
#include "framework/DirectoryListing.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PathCase {
    const wchar_t* path;
    const wchar_t* extended;
};

TEST(ExtendedLengthPath, TakesTheFormThatPassesMaxPath)
{
    // A drive path gets the prefix in front, while a share's two leading backslashes give way to
    // the UNC form. Paths already extended, device paths and relative ones, including the
    // drive-relative C:relative, come back unchanged: Windows does not resolve a relative path
    // behind the prefix.
    const PathCase cases[] = {
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"C:\\Data\\Deep\\", L"\\\\?\\C:\\Data\\Deep\\"},
        {L"C:\\Data", L"\\\\?\\C:\\Data"},
        {L"\\\\server\\share\\dir\\", L"\\\\?\\UNC\\server\\share\\dir\\"},
        {L"\\\\?\\C:\\already\\", L"\\\\?\\C:\\already\\"},
        {L"\\\\?\\UNC\\server\\share\\", L"\\\\?\\UNC\\server\\share\\"},
        {L"\\\\.\\C:\\device\\", L"\\\\.\\C:\\device\\"},
        {L"relative\\dir", L"relative\\dir"},
        {L"C:relative", L"C:relative"},
        {L"", L""},
    };
    for (const PathCase& test : cases)
        EXPECT_EQ(ExtendedLengthPath(test.path), test.extended) << testing::PrintToString(std::wstring(test.path));
}

TEST(ListingPattern, IsTheExtendedFolderWithOneBackslashAndAStar)
{
    EXPECT_EQ(ListingPattern(L"C:\\Data\\"), L"\\\\?\\C:\\Data\\*");
    EXPECT_EQ(ListingPattern(L"C:\\Data"), L"\\\\?\\C:\\Data\\*");
    EXPECT_EQ(ListingPattern(L"C:\\"), L"\\\\?\\C:\\*");
    EXPECT_EQ(ListingPattern(L"\\\\server\\share\\"), L"\\\\?\\UNC\\server\\share\\*");
    // A path of 1,000 characters keeps every one of them.
    std::wstring deep = L"C:\\" + std::wstring(996, L'a') + L"\\";
    // 3 + 996 + 1 characters make the 1,000; the prefix adds 4 and the star 1, so the pattern has
    // 1,005.
    EXPECT_EQ(ListingPattern(deep), L"\\\\?\\" + deep + L"*");
}

// Reads the listing to its end, so a second call on the same listing would return nothing. Names
// are copied out before the next call to Next, and sorted because the order of entries is up to
// the file system.
std::vector<std::wstring> Names(DirectoryListing& listing)
{
    std::vector<std::wstring> names;
    while (const WIN32_FIND_DATAW* entry = listing.Next())
        names.push_back(entry->cFileName);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectoryListing, GivesEveryEntryButTheDotsWithOrWithoutTheFinalBackslash)
{
    TempTree tree;
    tree.Folder(L"sub");
    tree.File(L"a.bin", 3);
    tree.File(L"sub\\inner.bin", 4);
    // inner.bin is absent because a listing does not descend into subfolders.
    const std::vector<std::wstring> expected{L"a.bin", L"sub"};
    for (DWORD flags : {DWORD{0}, DWORD{FIND_FIRST_EX_LARGE_FETCH}}) {
        DirectoryListing withBackslash(tree.Root(), flags);
        EXPECT_TRUE(withBackslash.IsOpen());
        // Must be checked before Names drains the listing: being open is not yet being complete.
        EXPECT_FALSE(withBackslash.IsComplete()) << "complete before its end";
        EXPECT_EQ(Names(withBackslash), expected);
        EXPECT_TRUE(withBackslash.IsComplete());
        EXPECT_FALSE(withBackslash.IsOpen()) << "the search is closed after the last entry";
        // Asking again after the end is allowed and gives null once more.
        EXPECT_EQ(withBackslash.Next(), nullptr);
        DirectoryListing without(tree.Root().substr(0, tree.Root().size() - 1), flags);
        EXPECT_EQ(Names(without), expected);
    }
    DirectoryListing sub(tree.Path(L"sub"));
    EXPECT_EQ(Names(sub), std::vector<std::wstring>{L"inner.bin"});
}

// Empty, and not complete: a missing entry of such a listing says nothing.
TEST(DirectoryListing, AFolderThatCannotBeListedIsEmptyAndNotComplete)
{
    TempTree tree;
    tree.File(L"file.bin", 1);
    tree.Folder(L"held");
    // Held open without sharing, as another program or a share's server
    // may hold it: listing it fails with a sharing violation.
    UniqueKernelHandle held(CreateFileW(tree.Path(L"held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Without a valid handle
    // nothing would hold the folder, and the third case below would not fail to list.
    ASSERT_TRUE(held);
    // Three different failures must look the same to the caller: no such folder, a file in place
    // of a folder, and a folder in use.
    for (const std::wstring& folder : {tree.Path(L"missing\\"), tree.Path(L"file.bin"), tree.Path(L"held\\")}) {
        SCOPED_TRACE(testing::PrintToString(folder));
        DirectoryListing listing(folder);
        EXPECT_FALSE(listing.IsOpen());
        EXPECT_EQ(listing.Next(), nullptr);
        EXPECT_FALSE(listing.IsComplete());
    }
}

// Only a volume's root may open as "file not found" and still be complete:
// everywhere else that error means the folder's own open failed.
TEST(DirectoryListing, OnlyADriveOrShareRootCountsAsARoot)
{
    struct Case {
        const wchar_t* folder;
        bool root;
    };
    for (const Case& test : {Case{L"C:\\", true}, Case{L"c:", true}, Case{L"\\\\?\\K:\\", true},
                             Case{L"\\\\server\\share", true}, Case{L"\\\\server\\share\\", true},
                             Case{L"\\\\?\\UNC\\server\\share\\", true}, Case{L"C:\\keep\\", false},
                             Case{L"C:\\keep", false}, Case{L"\\\\?\\K:\\keep\\", false},
                             Case{L"\\\\server\\share\\keep", false}, Case{L"\\\\server", false},
                             Case{L"\\\\server\\", false}, Case{L"\\\\?\\UNC\\server\\share\\a", false},
                             Case{L"keep", false}, Case{L"1:\\", false}, Case{L"", false}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.folder)));
        EXPECT_EQ(IsVolumeRoot(test.folder), test.root);
    }
}

TEST(DirectoryListing, ListsAFolderFarPastMaxPath)
{
    TempTree tree;
    const std::wstring relative = tree.Chain(5, 200, L'a');
    tree.File(relative + L"bottom.bin", 1);
    // Guards the test itself: a path under MAX_PATH's 260 characters would list without the
    // extended form and prove nothing.
    ASSERT_GT(tree.Path(relative).size(), 1000u);
    DirectoryListing listing(tree.Path(relative));
    EXPECT_EQ(Names(listing), std::vector<std::wstring>{L"bottom.bin"});
}

} // namespace
