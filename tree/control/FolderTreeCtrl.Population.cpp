#include "tree/control/FolderTreeCtrl.h"

#include "framework/FolderAccess.h"
#include "framework/UniqueHandle.h"
#include "framework/VisibleText.h"
#include "framework/Wow64RedirectionOff.h"

HTREEITEM CFolderTreeCtrl::FindOrInsertChild(const CString& text, HTREEITEM parent)
{
    if (HTREEITEM child = m_selection.Items().FindChild(parent, std::wstring_view(text.GetString(), text.GetLength())))
        return child;
    PathBuffer path;
    if (parent == TVI_ROOT) {
        // A drive of the given text, without asking the drive of its type.
        FormatBounded(path, kPathCapacity, L"%lc:\\", text.IsEmpty() ? L'?' : text[0]);
        return InsertChildItem(TVI_ROOT, text, kImageDriveFixed, kImageDriveFixed, HasSubfolders(path));
    }
    // Room is kept for the backslash that ends the new item's own path.
    PathBuffer parentPath;
    if (!GetItemPath(parent, parentPath) ||
        !FormatBounded(path, kPathCapacity - 1, L"%ls%ls", parentPath, text.GetString()))
        return nullptr;
    return InsertChildItem(parent, text, kImageFolderClosed, kImageFolderOpen, HasSubfolders(path));
}

HTREEITEM CFolderTreeCtrl::InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                                           bool hasSubfolders, HTREEITEM after)
{
    UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    if (hasSubfolders)
        mask |= TVIF_CHILDREN;
    HTREEITEM item = InsertItem(mask, VisibleText(text), image, selectedImage, hasSubfolders ? 1 : 0, parent, after);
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

// A folder has subfolders when one it lists could become the current
// directory: the answer SetCurrentDirectoryW would give, without changing
// the current directory (nothing else may see it change, and a path past the
// Windows limit must never reach it).
bool CFolderTreeCtrl::HasSubfolders(const wchar_t* path) const
{
    const Wow64RedirectionOff redirectionOff;
    return ProbeFolder(path).hasSubfolders;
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
