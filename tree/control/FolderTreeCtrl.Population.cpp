#include "tree/control/FolderTreeCtrl.h"

#include "framework/VisibleText.h"

HTREEITEM CFolderTreeCtrl::FindOrAddItemForTest(const CString& text, HTREEITEM parent)
{
    if (HTREEITEM child = m_selection.Items().FindChild(parent, std::wstring_view(text.GetString(), text.GetLength())))
        return child;
    if (parent == TVI_ROOT)
        return InsertChildItem(TVI_ROOT, text, kImageDriveFixed, kImageDriveFixed, false);
    // Room is kept for the backslash that ends the new item's own path.
    PathBuffer parentPath, path;
    if (!GetItemPath(parent, parentPath) ||
        !FormatBounded(path, kPathCapacity - 1, L"%ls%ls", parentPath, text.GetString()))
        return nullptr;
    return InsertChildItem(parent, text, kImageFolderClosed, kImageFolderOpen, false);
}

HTREEITEM CFolderTreeCtrl::InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                                           bool hasSubfolders, HTREEITEM after, bool askWhenShown)
{
    UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    if (hasSubfolders || askWhenShown)
        mask |= TVIF_CHILDREN;
    // Asked of the tree when the row is drawn: the probe waits for it.
    const int children = askWhenShown ? I_CHILDRENCALLBACK : hasSubfolders ? 1 : 0;
    HTREEITEM item = InsertItem(mask, VisibleText(text), image, selectedImage, children, parent, after);
    if (item)
        m_selection.Items().Add(item, parent, text, after);
    return item;
}

void CFolderTreeCtrl::DeleteChildItem(HTREEITEM item)
{
    m_listings.ForgetBelow(item, m_selection.Items());
    DeleteItem(item);
    m_driveSpace.erase(item);
    m_selection.Items().Remove(item);
}

void CFolderTreeCtrl::ExpandWithoutRelisting(HTREEITEM item, UINT code)
{
    const ScopedFlag expanding(m_expandingWithoutRelisting);
    Expand(item, code);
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
