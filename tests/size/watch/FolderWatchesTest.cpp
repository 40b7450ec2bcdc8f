#include "size/watch/FolderWatches.h"

#include "framework/UniqueHandle.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <vector>

// The watches as the disk changes: what is told of a watched folder, and
// that a watched folder can still be deleted and renamed by anyone.
namespace {

using Entries = std::vector<DiskChanges::Entry>;

bool Names(const Entries& entries, const std::wstring& path, bool gone)
{
    for (const DiskChanges::Entry& entry : entries) {
        if (entry.path == path && entry.gone == gone)
            return true;
    }
    return false;
}

std::string Told(const Entries& entries)
{
    std::wstring told;
    for (const DiskChanges::Entry& entry : entries)
        told += entry.path + (entry.gone ? L" (gone)\n" : L"\n");
    return testing::PrintToString(told);
}

class FolderWatchesTest : public testing::Test {
protected:
    void SetUp() override
    {
        tree.Folder(L"watched");
        tree.Folder(L"watched\\deep");
        tree.Folder(L"sibling");
        watches.Watch({CString(tree.Path(L"watched\\").c_str())});
        for (int wait = 0; wait < 200 && !watches.IsWatched(tree.Path(L"watched\\")); ++wait)
            Sleep(50);
        ASSERT_TRUE(watches.IsWatched(tree.Path(L"watched\\")));
    }

    // What the watches told until done says it is all there, or 10 s.
    Entries TakeUntil(const std::function<bool(const Entries&)>& done)
    {
        Entries entries;
        for (int wait = 0; wait < 200 && !done(entries); ++wait) {
            Sleep(50);
            for (DiskChanges::Entry& entry : watches.Take().entries)
                entries.push_back(std::move(entry));
        }
        return entries;
    }

    TempTree tree;
    FolderWatches watches;
};

// A change beside the watched folder is not told; the one made after it,
// in the folder, is.
TEST_F(FolderWatchesTest, TellsWhatChangesBelowTheFolderAndNothingBesideIt)
{
    // Opened as a listing would open it: Wine tells of a folder below a
    // watched one only from then on, and the sibling is below the folder
    // whose handle the watch holds.
    UniqueFileHandle sibling(CreateFileW(tree.Path(L"sibling").c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(sibling);
    tree.File(L"sibling\\beside.bin", 10);
    const std::wstring inside = tree.Path(L"watched\\new.bin");
    tree.File(L"watched\\new.bin", 10);
    const Entries entries = TakeUntil([&](const Entries& told) { return Names(told, inside, false); });
    EXPECT_TRUE(Names(entries, inside, false)) << Told(entries);
    for (const DiskChanges::Entry& entry : entries)
        EXPECT_EQ(entry.path.rfind(tree.Path(L"watched\\"), 0), 0u) << testing::PrintToString(entry.path);
}

// The folder deleted or renamed away goes from the disk at once, its watch
// held though it is, and the watch tells that it went.
TEST_F(FolderWatchesTest, TheFolderCanGoAndItsGoingIsTold)
{
    // Both watched at once, the one deleted, the other renamed away.
    tree.Folder(L"moved");
    const std::wstring deleted = tree.Path(L"watched"), moved = tree.Path(L"moved");
    watches.Watch({CString((deleted + L"\\").c_str()), CString((moved + L"\\").c_str())});
    for (int wait = 0; wait < 200 && !watches.IsWatched(moved + L"\\"); ++wait)
        Sleep(50);
    ASSERT_TRUE(watches.IsWatched(deleted + L"\\") && watches.IsWatched(moved + L"\\"));
    RemoveTree(deleted + L"\\");
    ASSERT_TRUE(MoveFileW(moved.c_str(), tree.Path(L"renamed").c_str()));
    for (const std::wstring& folder : {deleted, moved}) {
        SCOPED_TRACE(testing::PrintToString(folder));
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the watch kept the folder";
    }
    const Entries entries =
        TakeUntil([&](const Entries& told) { return Names(told, deleted, true) && Names(told, moved, true); });
    EXPECT_TRUE(Names(entries, deleted, true)) << Told(entries);
    EXPECT_TRUE(Names(entries, moved, true)) << Told(entries);
    // The rename says where the folder went, so that its tick can follow.
    const auto rename = std::find_if(entries.begin(), entries.end(),
                                     [&](const DiskChanges::Entry& entry) { return entry.path == moved; });
    ASSERT_NE(rename, entries.end());
    EXPECT_EQ(rename->renamedTo, tree.Path(L"renamed")) << Told(entries);
    const auto gone = std::find_if(entries.begin(), entries.end(),
                                   [&](const DiskChanges::Entry& entry) { return entry.path == deleted; });
    ASSERT_NE(gone, entries.end());
    EXPECT_TRUE(gone->renamedTo.empty());
}

} // namespace

namespace {

void OpenAsAListingWould(const std::wstring& folder)
{
    UniqueFileHandle({CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)});
}

// A folder below the watched one renamed three times, a file written two
// levels into it after each: the change is told by the folder's name now
// (Wine tells it by the name the folder had when it was first followed).
TEST_F(FolderWatchesTest, AChangeInAFolderRenamedBelowTheWatchedOneIsToldByItsNameNow)
{
    tree.Folder(L"watched\\in");
    tree.Folder(L"watched\\in\\deep");
    OpenAsAListingWould(tree.Path(L"watched\\in"));
    OpenAsAListingWould(tree.Path(L"watched\\in\\deep"));
    std::wstring name = L"watched\\in";
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        const std::wstring renamed = L"watched\\in" + std::to_wstring(step);
        ASSERT_TRUE(MoveFileW(tree.Path(name).c_str(), tree.Path(renamed).c_str()));
        const Entries rename = TakeUntil([&](const Entries& told) { return Names(told, tree.Path(name), true); });
        ASSERT_TRUE(Names(rename, tree.Path(name), true)) << Told(rename);
        name = renamed;
        // A walk of the new name opens it, as a listing does.
        OpenAsAListingWould(tree.Path(name));
        OpenAsAListingWould(tree.Path(name + L"\\deep"));
        const std::wstring written = tree.Path(name + L"\\deep\\w" + std::to_wstring(step) + L".bin");
        tree.File(name + L"\\deep\\w" + std::to_wstring(step) + L".bin", 10);
        const Entries write = TakeUntil([&](const Entries& told) { return Names(told, written, false); });
        EXPECT_TRUE(Names(write, written, false)) << Told(write);
    }
}

} // namespace
