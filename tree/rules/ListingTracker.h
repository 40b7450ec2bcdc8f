#pragma once

#include "tree/listing/FolderLister.h"
#include "tree/rules/ItemIndex.h"
#include "tree/rules/ListingState.h"

#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A listing on its way: its ticket, whether the item should be open when it
// arrives, whether children it no longer holds go, whether it is a drive's
// facts rather than its listing, and whether the folder is to be listed
// again once it is in (F5 came after it had started: it may have read the
// folder before the change that F5 is to show).
struct PendingListing {
    uint64_t ticket = 0;
    bool wantOpen = false;
    bool dropVanished = false;
    bool driveFacts = false;
    bool listAgain = false;
};

// What one finished listing changes below its item: the new subfolders to
// insert, in listing order, and the children to delete.
struct ListingChanges {
    std::vector<const ListedFolder*> fresh;
    std::vector<HTREEITEM> vanished;
};

// The tree's listings, without a window: the listing threads, the listings
// on their way with their tickets and wishes, and the openings still to
// come. A folder is never listed twice at once: a second request joins the
// one on its way. Only the listing last asked for an item that is still in
// the tree is taken; what it changes is worked out here, and the control
// carries it out.
class ListingTracker : public ListingState {
public:
    FolderLister& Lister() { return m_lister; }
    // Ends the listings, for a tree that closes (see FolderLister::Cancel).
    void Cancel() { m_lister.Cancel(); }

    bool IsListing(HTREEITEM item) const override { return m_pending.count(item) != 0; }
    bool HasPending() const { return !m_pending.empty(); }
    bool AwaitsDriveFacts(HTREEITEM drive) const;

    // Asks for the listing of the item's folder (a full path), naming the
    // children it has already, or joins the one on its way (dropVanished
    // then joins too). Returns the ticket, 0 when no listing could be asked.
    uint64_t Request(HTREEITEM item, const ItemIndex& items, const wchar_t* path, bool expanded, bool dropVanished);
    uint64_t RequestDriveFacts(HTREEITEM drive, const wchar_t* root);
    // The drive's space alone: awaited by nothing, so no press waits for it.
    uint64_t RequestDriveSpace(HTREEITEM drive, const wchar_t* root) { return m_lister.RequestDriveSpace(drive, root); }

    // The listing of that ticket once it has come, waiting up to ms; the
    // others stay for TakeReady.
    std::optional<FolderListing> Await(uint64_t ticket, DWORD ms);
    std::vector<FolderListing> TakeReady() { return m_lister.TakeReady(); }

    // Whether the listing is the one awaited for its item: then its record,
    // no longer pending. A listing whose item went meanwhile, or that a
    // newer request replaced, is nobody's.
    std::optional<PendingListing> Accept(const FolderListing& listing);

    // The children to insert and to delete, from the record of items. Only
    // a listing that went to its end says which children are gone; a failed
    // or partial one keeps every item (and its tick).
    static ListingChanges Plan(const ItemIndex& items, const FolderListing& listing, bool dropVanished);

    // Listings and openings of the item and everything below it are
    // dropped: the items are about to go.
    void ForgetBelow(HTREEITEM item, const ItemIndex& items);

    // A wish to expand (TVE_EXPAND), collapse or toggle the item: the
    // expansion to make now, if any. For an item still being listed the
    // wish is kept for its arrival (a toggle turns it around), and it
    // opens now only if it has children to show already.
    std::optional<UINT> Wish(HTREEITEM item, UINT code, bool expanded, bool hasChildren);

    // A listing of the item on its way is followed by another once it is in.
    void ListAgainOnArrival(HTREEITEM item)
    {
        if (auto pending = m_pending.find(item); pending != m_pending.end() && !pending->second.driveFacts)
            pending->second.listAgain = true;
    }

    // The wish for an item still being listed, set outright.
    void SetWantOpen(HTREEITEM item, bool wantOpen)
    {
        if (auto pending = m_pending.find(item); pending != m_pending.end())
            pending->second.wantOpen = wantOpen;
    }

    // A whole probe of the item's folder, for its button, once its row is
    // shown; asked once while the item stays (0 when none could be asked).
    uint64_t RequestProbe(HTREEITEM item, const wchar_t* path);
    bool IsProbing(HTREEITEM item) const { return m_probes.count(item) != 0; }
    // The probe's answer when it is the one asked for its item, still there.
    std::optional<bool> AcceptProbe(const FolderListing& listing);

    // Openings that come in a message of their own once a listing is in.
    void OpenLater(HTREEITEM item) { m_openLater.insert(item); }
    bool TakeOpenLater(HTREEITEM item) { return m_openLater.erase(item) != 0; }

private:
    FolderLister m_lister;
    std::unordered_map<HTREEITEM, PendingListing> m_pending;
    std::unordered_set<HTREEITEM> m_openLater;
    std::unordered_map<HTREEITEM, uint64_t> m_probes;
};
