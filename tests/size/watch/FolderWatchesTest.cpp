#include "size/watch/FolderWatches.h"

#include "framework/UniqueHandle.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// A folder above the watched one renamed, its parent or further up: no
// notice of the watch tells it, and the watches say which folder took which
// name, so that the ticks can follow. One moved elsewhere is told as gone
// from where it was.
TEST_F(FolderWatchesTest, AFolderAboveTheWatchedOneRenamedIsToldAsARename)
{
    struct Case {
        const wchar_t* renamed;
        const wchar_t* to;
        // What the watches tell: the held folder's path gone, and where the
        // renamed one is now; none for a move elsewhere.
        const wchar_t* told;
        const wchar_t* toldTo;
    };
    const Case cases[] = {
        {L"up\\parent", L"up\\parent2", L"up\\parent", L"up\\parent2"},
        {L"up", L"up2", L"up", L"up2"},
        {L"up\\parent", L"sibling\\parent", L"up\\parent", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(each.renamed) + L" -> " + each.to));
        TempTree own;
        for (const wchar_t* folder : {L"up", L"up\\parent", L"up\\parent\\held", L"sibling"})
            own.Folder(folder);
        const std::wstring held = own.Path(L"up\\parent\\held\\");
        watches.Watch({CString(held.c_str())});
        for (int wait = 0; wait < 200 && !watches.IsWatched(held); ++wait)
            Sleep(50);
        ASSERT_TRUE(watches.IsWatched(held));
        watches.Take();
        ASSERT_TRUE(MoveFileW(own.Path(each.renamed).c_str(), own.Path(each.to).c_str()));
        const std::wstring told = own.Path(each.told), toldTo = each.toldTo ? own.Path(each.toldTo) : L"";
        const auto isTold = [&](const DiskChanges::Entry& entry) {
            return entry.path == told && entry.gone && entry.renamedTo == toldTo;
        };
        const Entries entries =
            TakeUntil([&](const Entries& got) { return std::any_of(got.begin(), got.end(), isTold); });
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), isTold)) << Told(entries);
        watches.Watch({});
    }
}

// A watched folder renamed, a folder below it renamed too, and then that
// one watched alone (its parent unticked): a change in it is told below it,
// though Wine may tell it by the name the folder had when it was first
// followed.
TEST_F(FolderWatchesTest, AFolderRenamedBelowARenamedOneAndThenWatchedAloneIsFollowed)
{
    for (const wchar_t* folder : {L"Pair", L"Pair\\Two", L"Pair\\Two\\In"})
        tree.Folder(folder);
    const auto watchAlone = [&](const std::wstring& folder) {
        watches.Watch({CString(tree.Path(folder + L"\\").c_str())});
        for (int wait = 0; wait < 200 && !watches.IsWatched(tree.Path(folder + L"\\")); ++wait)
            Sleep(50);
        ASSERT_TRUE(watches.IsWatched(tree.Path(folder + L"\\")));
        // Walked as the program walks a folder it was told of anew.
        OpenAsAListingWould(tree.Path(folder));
    };
    watchAlone(L"Pair");
    OpenAsAListingWould(tree.Path(L"Pair\\Two"));
    OpenAsAListingWould(tree.Path(L"Pair\\Two\\In"));
    ASSERT_TRUE(MoveFileW(tree.Path(L"Pair").c_str(), tree.Path(L"Q").c_str()));
    Entries told = TakeUntil([&](const Entries& got) { return Names(got, tree.Path(L"Pair"), true); });
    ASSERT_TRUE(Names(told, tree.Path(L"Pair"), true)) << Told(told);
    watchAlone(L"Q");
    OpenAsAListingWould(tree.Path(L"Q\\Two"));
    ASSERT_TRUE(MoveFileW(tree.Path(L"Q\\Two").c_str(), tree.Path(L"Q\\Renamed").c_str()));
    told = TakeUntil([&](const Entries& got) { return Names(got, tree.Path(L"Q\\Two"), true); });
    ASSERT_TRUE(Names(told, tree.Path(L"Q\\Two"), true)) << Told(told);
    // Where it went, by the names of now, so that its item can follow.
    const auto rename = std::find_if(told.begin(), told.end(), [&](const DiskChanges::Entry& entry) {
        return entry.path == tree.Path(L"Q\\Two") && !entry.renamedTo.empty();
    });
    ASSERT_NE(rename, told.end()) << Told(told);
    EXPECT_EQ(rename->renamedTo, tree.Path(L"Q\\Renamed"));
    watchAlone(L"Q\\Renamed");
    OpenAsAListingWould(tree.Path(L"Q\\Renamed\\In"));
    watches.Take();
    tree.Folder(L"Q\\Renamed\\New");
    tree.File(L"Q\\Renamed\\New\\f.bin", 10);
    const std::wstring written = tree.Path(L"Q\\Renamed\\New\\f.bin");
    told = TakeUntil([&](const Entries& got) { return Names(got, written, false); });
    EXPECT_TRUE(Names(told, written, false)) << Told(told);
}

// Why each folder asked for is followed or not, and below it too: past the
// bound of folders followed (counted in order, each against those followed
// before it), gone before its watch could start, or past the limit of
// topmost folders. A folder whose cost grows past the bound while it is
// followed stops being followed, and stays so though its count falls back.
TEST(FolderFollowing, SaysWhyAFolderIsNotFollowed)
{
    TempTree tree;
    for (const wchar_t* folder : {L"a", L"a\\deep", L"b", L"b\\deep", L"c", L"d"})
        tree.Folder(folder);
    FolderWatches watches;
    watches.SetFollowBound(10);
    const auto cost = [](uint64_t folders) { return std::make_shared<std::atomic<uint64_t>>(folders); };
    std::vector<FollowCost> costs = {cost(3), cost(8), cost(5), cost(1), cost(1)};
    std::vector<CString> folders;
    for (const wchar_t* folder : {L"a\\", L"b\\", L"c\\", L"gone\\", L"d\\"})
        folders.emplace_back(tree.Path(folder).c_str());
    // The rest of the limit taken by folders that are not there, and one
    // more past it.
    while (folders.size() < kMaxWatchedFolders)
        folders.emplace_back(tree.Path(L"none" + std::to_wstring(folders.size()) + L"\\").c_str());
    tree.Folder(L"past");
    folders.emplace_back(tree.Path(L"past\\").c_str());
    watches.Watch(folders, costs);
    for (int wait = 0; wait < 200 && !watches.IsWatched(tree.Path(L"d\\")); ++wait)
        Sleep(50);

    struct Case {
        const wchar_t* folder;
        std::optional<NotFollowed> why;
    };
    const Case cases[] = {
        {L"a\\", std::nullopt},
        {L"a\\deep\\", std::nullopt},
        {L"b\\", NotFollowed::kPastBound},
        {L"b\\deep", NotFollowed::kPastBound},
        {L"c\\", std::nullopt},
        {L"gone\\", NotFollowed::kFailed},
        {L"d\\", std::nullopt},
        {L"past\\", NotFollowed::kPastLimit},
        {L"past\\in\\", NotFollowed::kPastLimit},
        {L"elsewhere\\", std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(each.folder)));
        EXPECT_EQ(watches.WhyNotFollowed(tree.Path(each.folder)), each.why);
    }
    EXPECT_TRUE(watches.IsWatched(tree.Path(L"c\\")));
    EXPECT_FALSE(watches.IsWatched(tree.Path(L"b\\")));

    costs[2]->store(8);
    for (int wait = 0; wait < 200 && watches.IsWatched(tree.Path(L"c\\")); ++wait)
        Sleep(50);
    costs[2]->store(1);
    Sleep(600);
    EXPECT_EQ(watches.WhyNotFollowed(tree.Path(L"c\\")), NotFollowed::kPastBound) << "c is followed again";
    EXPECT_FALSE(watches.IsWatched(tree.Path(L"c\\")));
    EXPECT_EQ(watches.WhyNotFollowed(tree.Path(L"a\\")), std::nullopt);
    EXPECT_EQ(watches.WhyNotFollowed(tree.Path(L"d\\")), std::nullopt);
}

} // namespace
