#include "tree/control/FolderTreeCtrl.h"
#include "framework/PathForms.h"

#include "framework/VisibleText.h"

HTREEITEM CFolderTreeCtrl::FindOrAddItemForTest(const CString& text, HTREEITEM parent)
{
    if (HTREEITEM child = m_selection.Items().FindChild(parent, std::wstring_view(text.GetString(), text.GetLength())))
        return child;
    // A test names a drive by its letter.
    if (parent == TVI_ROOT)
        return text.IsEmpty() ? nullptr : InsertDriveItem(text[0], TVI_LAST, text);
    // Room is kept for the backslash that ends the new item's own path.
    PathBuffer parentPath, path;
    if (!GetItemPath(parent, parentPath) ||
        !FormatBounded(path, kPathCapacity - 1, L"%ls%ls", parentPath, text.GetString()))
        return nullptr;
    return InsertChildItem(parent, text, kImageFolderClosed, kImageFolderOpen, false);
}

// A new drive shows its letter alone until its label comes.
HTREEITEM CFolderTreeCtrl::InsertDriveItem(wchar_t letter, HTREEITEM after, const CString& text)
{
    const CString shown = text.IsEmpty() ? CString(DriveName(letter).c_str()) : text;
    HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, VisibleText(shown), kImageDriveFixed,
                                kImageDriveFixed, 0, TVI_ROOT, after);
    if (item)
        m_selection.Items().AddDrive(item, letter, shown, after);
    return item;
}

HTREEITEM CFolderTreeCtrl::InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                                           bool hasSubfolders, HTREEITEM after, bool askWhenShown)
{
    // The item carries its place in its listing, by which a sort of its
    // siblings knows it.
    UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    if (hasSubfolders || askWhenShown)
        mask |= TVIF_CHILDREN;
    // Asked of the tree when the row is drawn: the probe waits for it.
    const int children = askWhenShown ? I_CHILDRENCALLBACK : hasSubfolders ? 1 : 0;
    const auto listed = static_cast<LPARAM>(Items().NextListedOrder());
    HTREEITEM item = InsertItem(mask, VisibleText(text), image, selectedImage, children, parent, after, listed);
    if (item)
        m_selection.Items().Add(item, parent, text, after);
    return item;
}

void CFolderTreeCtrl::DeleteChildItem(HTREEITEM item)
{
    m_listings.ForgetBelow(item, m_selection.Items());
    DeleteItem(item);
    m_selection.Items().Remove(item);
}

std::vector<HTREEITEM> CFolderTreeCtrl::ExpandedItems(bool siblingsBelowOnly) const
{
    std::vector<HTREEITEM> expanded;
    std::vector<HTREEITEM> pending(Items().Children(TVI_ROOT).rbegin(), Items().Children(TVI_ROOT).rend());
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        const std::vector<HTREEITEM>& children = Items().Children(item);
        // Each question names an item, which costs Wine's control a search:
        // an item without children is not asked when only siblings count.
        if ((siblingsBelowOnly && children.empty()) || !IsExpanded(*this, item))
            continue;
        if (!siblingsBelowOnly || children.size() >= 2)
            expanded.push_back(item);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return expanded;
}

CFolderTreeCtrl::RedrawPause::RedrawPause(CFolderTreeCtrl& tree) : m_tree(tree)
{
    if (m_tree.m_redrawPauses++ == 0)
        m_tree.SendMessage(WM_SETREDRAW, FALSE, 0);
}

CFolderTreeCtrl::RedrawPause::~RedrawPause()
{
    if (--m_tree.m_redrawPauses == 0) {
        m_tree.SendMessage(WM_SETREDRAW, TRUE, 0);
        m_tree.Invalidate(true);
    }
}
