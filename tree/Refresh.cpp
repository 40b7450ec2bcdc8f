#include "tree/FolderTreeCtrl.h"

#include <algorithm>
#include <vector>

void CFolderTreeCtrl::Refresh()
{
    // The new run climbs from 0: no cached size survives.
    m_sizeEngine.ForgetSizes();

    // Redrawing stays off while items come and go, and the view is put back
    // where it was: the first visible item, unless that one vanished.
    const HTREEITEM firstVisible = GetFirstVisibleItem();
    SendMessage(WM_SETREDRAW, FALSE, 0);
    std::vector<HTREEITEM> changed;
    RefreshDrives();
    RefreshExpandedFolders(changed);
    for (HTREEITEM parent : changed) {
        if (!m_selection.Items().Contains(parent))
            continue;
        const std::vector<HTREEITEM>& children = ChildrenOf(parent);
        // From a child the pass judges the parent and everything above it;
        // a parent left without children keeps its own tick.
        m_selection.UpdateAncestors(children.empty() ? parent : children.front());
    }
    if (firstVisible && m_selection.Items().Contains(firstVisible))
        SelectSetFirstVisible(firstVisible);
    SendMessage(WM_SETREDRAW, TRUE, 0);
    Invalidate(true);

    CollectSelectedFolders();
    m_sizeEngine.SetFolders(m_selectedPaths);
    UpdateStatusText();
}

// Drives that appeared come in at their place in drive order; drives that
// went lose their items. Drives have no parent whose marks could change.
void CFolderTreeCtrl::RefreshDrives()
{
    const DWORD drives = GetLogicalDrives();
    std::vector<HTREEITEM> gone;
    for (HTREEITEM drive : ChildrenOf(TVI_ROOT)) {
        const CString& text = TextOf(drive);
        int bit = text.IsEmpty() ? -1 : text[0] - L'A';
        if (bit < 0 || bit >= 26 || !(drives & (1u << bit)))
            gone.push_back(drive);
    }
    for (HTREEITEM drive : gone)
        DeleteChildItem(drive);

    HTREEITEM after = TVI_FIRST;
    for (int bit = 0; bit < 26; ++bit) {
        if (!(drives & (1u << bit)))
            continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
        auto existing = std::find_if(ChildrenOf(TVI_ROOT).begin(), ChildrenOf(TVI_ROOT).end(),
                                     [&](HTREEITEM drive) { return TextOf(drive)[0] == letter; });
        if (existing != ChildrenOf(TVI_ROOT).end()) {
            after = *existing;
            continue;
        }
        wchar_t root[] = {letter, L':', L'\\', L'\0'};
        HTREEITEM drive = InsertNewChild(DriveText(root), TVI_ROOT, root, after);
        PopulateChildren(drive);
        after = drive;
    }
}

// Every folder whose children are shown is listed again, parents before
// their children: new subfolders come in with the marks their parent gives
// them, vanished ones go with everything below them.
void CFolderTreeCtrl::RefreshExpandedFolders(std::vector<HTREEITEM>& changed)
{
    std::vector<HTREEITEM> pending(ChildrenOf(TVI_ROOT).rbegin(), ChildrenOf(TVI_ROOT).rend());
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        if (!(GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
            continue;
        const size_t before = ChildrenOf(item).size();
        std::vector<HTREEITEM> vanished;
        PopulateChildren(item, &vanished);
        for (HTREEITEM child : vanished)
            DeleteChildItem(child);
        if (!vanished.empty() || ChildrenOf(item).size() != before)
            changed.push_back(item);
        const std::vector<HTREEITEM>& children = ChildrenOf(item);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
