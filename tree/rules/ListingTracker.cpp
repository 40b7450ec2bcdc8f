#include "tree/rules/ListingTracker.h"

#include <string>

bool ListingTracker::AwaitsDriveFacts(HTREEITEM drive) const
{
    auto pending = m_pending.find(drive);
    return pending != m_pending.end() && pending->second.driveFacts;
}

uint64_t ListingTracker::Request(HTREEITEM item, const ItemIndex& items, const wchar_t* path, bool expanded,
                                 bool dropVanished)
{
    if (auto pending = m_pending.find(item); pending != m_pending.end()) {
        pending->second.dropVanished = pending->second.dropVanished || dropVanished;
        return pending->second.ticket;
    }
    std::unordered_set<std::wstring> known;
    for (HTREEITEM child : items.Children(item))
        known.emplace(items.Text(child).GetString(), static_cast<size_t>(items.Text(child).GetLength()));
    const uint64_t ticket = m_lister.Request(item, path, std::move(known));
    if (ticket != 0)
        m_pending.emplace(item, PendingListing{ticket, expanded, dropVanished, false});
    return ticket;
}

uint64_t ListingTracker::RequestDriveFacts(HTREEITEM drive, const wchar_t* root)
{
    const uint64_t ticket = m_lister.RequestDriveFacts(drive, root);
    if (ticket != 0)
        m_pending.emplace(drive, PendingListing{ticket, false, false, true});
    return ticket;
}

std::optional<FolderListing> ListingTracker::Await(uint64_t ticket, DWORD ms)
{
    if (ms == 0 || !m_lister.WaitFor(ticket, ms))
        return std::nullopt;
    return m_lister.TakeReady(ticket);
}

std::optional<PendingListing> ListingTracker::Accept(const FolderListing& listing)
{
    auto found = m_pending.find(listing.item);
    if (found == m_pending.end() || found->second.ticket != listing.ticket)
        return std::nullopt;
    const PendingListing pending = found->second;
    m_pending.erase(found);
    return pending;
}

// Existing children are matched through the index, so a folder of
// thousands costs what its listing costs.
ListingChanges ListingTracker::Plan(const ItemIndex& items, const FolderListing& listing, bool dropVanished)
{
    ListingChanges changes;
    dropVanished = dropVanished && listing.complete;
    std::unordered_set<HTREEITEM> listed;
    for (const ListedFolder& folder : listing.folders) {
        HTREEITEM known = items.FindChild(listing.item, folder.name.GetString());
        if (known) {
            if (dropVanished)
                listed.insert(known);
        } else if (!folder.known) {
            changes.fresh.push_back(&folder);
        }
    }
    if (dropVanished) {
        for (HTREEITEM child : items.Children(listing.item)) {
            if (!listed.count(child))
                changes.vanished.push_back(child);
        }
    }
    return changes;
}

uint64_t ListingTracker::RequestProbe(HTREEITEM item, const wchar_t* path)
{
    if (IsProbing(item))
        return 0;
    const uint64_t ticket = m_lister.RequestProbe(item, path);
    if (ticket)
        m_probes[item] = ticket;
    return ticket;
}

std::optional<bool> ListingTracker::AcceptProbe(const FolderListing& listing)
{
    const auto asked = m_probes.find(listing.item);
    if (!listing.probe || asked == m_probes.end() || asked->second != listing.ticket)
        return std::nullopt;
    m_probes.erase(asked);
    return listing.probe;
}

void ListingTracker::ForgetBelow(HTREEITEM item, const ItemIndex& items)
{
    if (m_pending.empty() && m_openLater.empty() && m_probes.empty())
        return;
    std::vector<HTREEITEM> below{item};
    while (!below.empty()) {
        HTREEITEM next = below.back();
        below.pop_back();
        m_pending.erase(next);
        m_openLater.erase(next);
        m_probes.erase(next);
        const std::vector<HTREEITEM>& children = items.Children(next);
        below.insert(below.end(), children.begin(), children.end());
    }
}

std::optional<UINT> ListingTracker::Wish(HTREEITEM item, UINT code, bool expanded, bool hasChildren)
{
    // The newest wish wins over an opening still to come.
    m_openLater.erase(item);
    auto pending = m_pending.find(item);
    if (pending == m_pending.end())
        return code;
    // A toggle turns the wish around: a second press during the listing
    // takes the first one back.
    bool& wantOpen = pending->second.wantOpen;
    wantOpen = code == TVE_TOGGLE ? !wantOpen : code == TVE_EXPAND;
    if (!wantOpen && expanded)
        return UINT{TVE_COLLAPSE};
    if (wantOpen && !expanded && hasChildren)
        return UINT{TVE_EXPAND};
    return std::nullopt;
}
