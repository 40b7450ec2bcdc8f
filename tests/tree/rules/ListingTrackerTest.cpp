#include "tree/rules/ListingTracker.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The listings' rules on a plain record of items: which listing is taken,
// what it changes, and what becomes of a wish to open, with no window.
namespace {

constexpr DWORD kArrivalMs = 30000;

class ListingTrackerTest : public testing::Test {
protected:
    HTREEITEM Add(HTREEITEM parent, const wchar_t* text)
    {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(++next);
        if (parent == TVI_ROOT)
            items.AddDrive(item, text[0], CString(text));
        else
            items.Add(item, parent, CString(text));
        return item;
    }
    std::vector<std::wstring> Names(const std::vector<const ListedFolder*>& folders) const
    {
        std::vector<std::wstring> names;
        for (const ListedFolder* folder : folders)
            names.emplace_back(folder->name.GetString());
        return names;
    }
    std::vector<std::wstring> Names(const std::vector<HTREEITEM>& gone) const
    {
        std::vector<std::wstring> names;
        for (HTREEITEM item : gone)
            names.emplace_back(items.Text(item).GetString());
        return names;
    }
    FolderListing ArrivalOf(uint64_t ticket)
    {
        std::optional<FolderListing> listing = tracker.Await(ticket, kArrivalMs);
        EXPECT_TRUE(listing) << "the listing did not come";
        return listing ? std::move(*listing) : FolderListing{};
    }

    ItemIndex items;
    ListingTracker tracker;
    uintptr_t next = 0;
};

// folder ─┬─ a        listed: b, d (new), e (had an item when asked,
//         ├─ b                 deleted since)
//         └─ c
TEST_F(ListingTrackerTest, APlanInsertsTheNewAndDeletesTheGoneOnlyAfterACompleteListing)
{
    HTREEITEM folder = Add(TVI_ROOT, L"Z:");
    for (const wchar_t* name : {L"a", L"b", L"c"})
        Add(folder, name);
    FolderListing listing;
    listing.item = folder;
    listing.folders = {ListedFolder{CString(L"b"), true, false}, ListedFolder{CString(L"d"), false, true},
                       ListedFolder{CString(L"e"), true, false}};
    struct Case {
        bool complete;
        bool dropVanished;
        std::vector<std::wstring> vanished;
    };
    for (const Case& test : {Case{true, true, {L"a", L"c"}}, Case{false, true, {}}, Case{true, false, {}}}) {
        listing.complete = test.complete;
        ListingChanges changes = ListingTracker::Plan(items, listing, test.dropVanished);
        EXPECT_EQ(Names(changes.fresh), std::vector<std::wstring>{L"d"});
        EXPECT_EQ(Names(changes.vanished), test.vanished)
            << (test.complete ? "complete" : "partial") << (test.dropVanished ? ", F5" : "");
    }
}

// Only the listing last asked for an item still in the tree is taken: one
// that arrives late is, one that a newer request replaced, or whose item
// went meanwhile, is nobody's. A second request joins the first.
TEST_F(ListingTrackerTest, OnlyTheAwaitedListingOfAnItemStillThereIsTaken)
{
    TempTree disk;
    disk.Folder(L"sub");
    HTREEITEM folder = Add(TVI_ROOT, L"X");
    const std::wstring path = disk.Root();

    const uint64_t first = tracker.Request(folder, items, path.c_str(), false, false);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(tracker.IsListing(folder));
    EXPECT_EQ(tracker.Request(folder, items, path.c_str(), true, true), first) << "listed twice at once";
    FolderListing late = ArrivalOf(first);
    std::optional<PendingListing> taken = tracker.Accept(late);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->dropVanished) << "the joined request's F5 was lost";
    EXPECT_FALSE(tracker.IsListing(folder));
    EXPECT_FALSE(tracker.Accept(late)) << "taken twice";

    const uint64_t stale = tracker.Request(folder, items, path.c_str(), false, false);
    tracker.ForgetBelow(folder, items); // the item is deleted
    EXPECT_FALSE(tracker.IsListing(folder));
    EXPECT_FALSE(tracker.Accept(ArrivalOf(stale))) << "the listing of a deleted item was taken";

    const uint64_t replaced = tracker.Request(folder, items, path.c_str(), false, false);
    FolderListing old = ArrivalOf(replaced);
    tracker.ForgetBelow(folder, items);
    const uint64_t newer = tracker.Request(folder, items, path.c_str(), false, false);
    ASSERT_NE(newer, replaced);
    EXPECT_FALSE(tracker.Accept(old)) << "a replaced listing was taken";
    FolderListing current = ArrivalOf(newer);
    ASSERT_TRUE(tracker.Accept(current));
    ASSERT_EQ(current.folders.size(), 1u);
    EXPECT_EQ(std::wstring(current.folders[0].name.GetString()), L"sub");
    EXPECT_TRUE(current.complete);
}

// Forgetting an item forgets what is on its way below it, not beside it.
TEST_F(ListingTrackerTest, ForgettingAnItemForgetsTheListingsBelowIt)
{
    TempTree disk;
    HTREEITEM drive = Add(TVI_ROOT, L"Z:");
    HTREEITEM inner = Add(drive, L"inner");
    HTREEITEM deeper = Add(inner, L"deeper");
    HTREEITEM beside = Add(drive, L"beside");
    for (HTREEITEM item : {inner, deeper, beside})
        tracker.Request(item, items, disk.Root().c_str(), false, false);
    tracker.OpenLater(deeper);
    tracker.ForgetBelow(inner, items);
    EXPECT_FALSE(tracker.IsListing(inner));
    EXPECT_FALSE(tracker.IsListing(deeper));
    EXPECT_FALSE(tracker.TakeOpenLater(deeper));
    EXPECT_TRUE(tracker.IsListing(beside));
}

// A wish for an item being listed is kept for its arrival: a toggle turns
// it around, and it opens now only with children to show. An item not
// being listed opens or closes at once.
TEST_F(ListingTrackerTest, AWishDuringAListingIsKeptAndAToggleTurnsItAround)
{
    TempTree disk;
    HTREEITEM folder = Add(TVI_ROOT, L"X");
    EXPECT_EQ(tracker.Wish(folder, TVE_TOGGLE, false, true), std::optional<UINT>(TVE_TOGGLE));

    const uint64_t ticket = tracker.Request(folder, items, disk.Root().c_str(), false, false);
    tracker.OpenLater(folder);
    EXPECT_EQ(tracker.Wish(folder, TVE_TOGGLE, false, false), std::nullopt) << "nothing to show yet";
    EXPECT_FALSE(tracker.TakeOpenLater(folder)) << "the newest wish wins over an opening to come";
    // The second press takes the first back: what shows open closes.
    EXPECT_EQ(tracker.Wish(folder, TVE_TOGGLE, true, true), std::optional<UINT>(TVE_COLLAPSE));
    EXPECT_EQ(tracker.Wish(folder, TVE_EXPAND, false, true), std::optional<UINT>(TVE_EXPAND));
    EXPECT_EQ(tracker.Wish(folder, TVE_COLLAPSE, true, true), std::optional<UINT>(TVE_COLLAPSE));
    EXPECT_EQ(tracker.Wish(folder, TVE_TOGGLE, false, false), std::nullopt);
    std::optional<PendingListing> taken = tracker.Accept(ArrivalOf(ticket));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->wantOpen) << "the last toggle asked it open";
}

} // namespace
