#include "tree/control/FolderTreeCtrl.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

// Sort by Size: the children of each open folder biggest first among those
// the owner has measured, the others after them as their listing brought
// them. Items move in the control and in the record together, with their
// marks, so no tick, no walk and no total changes; off, the listing's order
// comes back.

namespace {

// The rank each child is to have, by the place in its listing its item
// carries.
using Ranks = std::unordered_map<LPARAM, size_t>;

int CALLBACK CompareByRank(LPARAM first, LPARAM second, LPARAM ranks)
{
    const Ranks& rank = *reinterpret_cast<const Ranks*>(ranks);
    const auto a = rank.find(first);
    const auto b = rank.find(second);
    const size_t rankA = a == rank.end() ? SIZE_MAX : a->second;
    const size_t rankB = b == rank.end() ? SIZE_MAX : b->second;
    return rankA < rankB ? -1 : rankA > rankB ? 1 : 0;
}

} // namespace

// The control tells of an expansion it is asked for only the first time an
// item opens: the sort comes first here, so a folder opens sorted however
// often it opened before.
void CFolderTreeCtrl::ExpandWithoutRelisting(HTREEITEM item, UINT code)
{
    if (m_sortBySize && (code & (TVE_EXPAND | TVE_COLLAPSE)) == TVE_EXPAND)
        PutChildrenInOrder(item);
    const ScopedFlag expanding(m_expandingWithoutRelisting);
    Expand(item, code);
}

void CFolderTreeCtrl::SetSortBySize(bool on)
{
    if (m_sortBySize == on)
        return;
    m_sortBySize = on;
    if (m_header.GetSafeHwnd())
        m_header.ShowSortBySize(on);
    PutOpenFoldersInOrder();
}

std::vector<HTREEITEM> CFolderTreeCtrl::OrderOfChildren(HTREEITEM parent) const
{
    std::vector<HTREEITEM> listed = Items().ChildrenAsListed(parent);
    if (!m_sortBySize || listed.size() < 2 || parent == TVI_ROOT)
        return listed;
    const std::vector<FolderSize> sizes = SizesOf(listed);
    std::vector<size_t> order(listed.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable: equal sizes, and the unmeasured, keep the listing's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const std::optional<uint64_t>& first = sizes[a].bytes;
        const std::optional<uint64_t>& second = sizes[b].bytes;
        if (first && second)
            return *first > *second;
        return first.has_value() && !second.has_value();
    });
    std::vector<HTREEITEM> sorted;
    sorted.reserve(order.size());
    for (size_t at : order)
        sorted.push_back(listed[at]);
    return sorted;
}

void CFolderTreeCtrl::PutChildrenInOrder(HTREEITEM parent, std::vector<HTREEITEM> order)
{
    Ranks ranks;
    ranks.reserve(order.size());
    for (size_t at = 0; at < order.size(); ++at)
        ranks.emplace(static_cast<LPARAM>(Items().ListedOrder(order[at])), at);
    SortChildrenCB(parent, CompareByRank, reinterpret_cast<LPARAM>(&ranks));
    m_selection.Items().Reorder(parent, std::move(order));
}

void CFolderTreeCtrl::PutChildrenInOrder(HTREEITEM parent)
{
    std::vector<HTREEITEM> order = OrderOfChildren(parent);
    if (order != Items().Children(parent))
        PutChildrenInOrder(parent, std::move(order));
}

// Only the folders whose order changes move. The caret stays in view when it
// was; the top row stays on top unless it moved itself, and then the row
// now at its place among its siblings takes it, so the view does not jump.
void CFolderTreeCtrl::PutOpenFoldersInOrder()
{
    std::vector<std::pair<HTREEITEM, std::vector<HTREEITEM>>> changes;
    for (HTREEITEM parent : ExpandedItems(true)) {
        std::vector<HTREEITEM> order = OrderOfChildren(parent);
        if (order != Items().Children(parent))
            changes.emplace_back(parent, std::move(order));
    }
    if (changes.empty())
        return;

    const HTREEITEM caret = GetSelectedItem();
    RECT row, client;
    ::GetClientRect(m_hWnd, &client);
    const bool caretInView =
        caret && GetItemRect(caret, &row, false) && row.bottom > client.top && row.top < client.bottom;
    const HTREEITEM top = GetFirstVisibleItem();
    const HTREEITEM topParent = top && !Items().IsDrive(top) ? Items().Parent(top) : nullptr;
    const std::vector<HTREEITEM>& siblings = Items().Children(topParent);
    const size_t topPlace = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), top) - siblings.begin());

    const RedrawPause pause(*this);
    for (auto& [parent, order] : changes)
        PutChildrenInOrder(parent, std::move(order));
    HTREEITEM newTop = top;
    if (topParent && topPlace < Items().Children(topParent).size())
        newTop = Items().Children(topParent)[topPlace];
    if (newTop)
        SelectSetFirstVisible(newTop);
    if (caretInView)
        EnsureVisible(caret);
}
