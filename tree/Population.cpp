#include "tree/FolderTreeCtrl.h"

#include "framework/FolderAccess.h"
#include "framework/Icon.h"
#include "framework/UniqueHandle.h"
#include "framework/Wow64RedirectionOff.h"

namespace {

// A plain square, so that a missing icon still takes its place in the list
// and every later image keeps its index.
UniqueIcon MakePlaceholderIcon()
{
    BYTE andMask[32 * 32 / 8] = {};
    BYTE xorMask[32 * 32 / 8];
    for (BYTE& bits : xorMask)
        bits = 0xFF;
    return UniqueIcon(CreateIcon(GetModuleHandleW(nullptr), 32, 32, 1, 1, andMask, xorMask));
}

} // namespace

void CFolderTreeCtrl::InitImageList()
{
    m_imageList.Create(16, 16, ILC_COLOR8, 0, 0);
    HINSTANCE module = GetModuleHandleW(nullptr);
    for (const TreeIcon& entry : kTreeIcons) {
        HICON icon = LoadIconW(module, MAKEINTRESOURCEW(entry.resourceId)); // shared: never destroyed
        if (icon) {
            m_imageList.ReplaceIcon(-1, icon);
            continue;
        }
        UniqueIcon placeholder = MakePlaceholderIcon();
        m_imageList.ReplaceIcon(-1, placeholder.get()); // the list keeps its own copy
    }
    SetImageList(m_imageList.GetSafeHandle(), TVSIL_NORMAL);
}

void CFolderTreeCtrl::InsertDrives()
{
    DWORD drives = GetLogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if (!(drives & (1u << bit)))
            continue;
        wchar_t root[] = {static_cast<wchar_t>(L'A' + bit), L':', L'\\', L'\0'};
        InsertDrive(root);
    }
}

void CFolderTreeCtrl::InsertDrive(const wchar_t* rootPath)
{
    PopulateChildren(FindOrInsertChild(DriveText(rootPath), TVI_ROOT));
}

CString CFolderTreeCtrl::DriveText(const wchar_t* rootPath)
{
    wchar_t label[kShortTextCapacity] = {};
    wchar_t text[kShortTextCapacity];
    bool labelled = GetVolumeInformationW(rootPath, label, kShortTextCapacity, nullptr, nullptr, nullptr, nullptr,
                                          0) &&
                    label[0] != L'\0';
    // A label too long for the item text falls back to the plain letter.
    if (!labelled || !FormatBounded(text, kShortTextCapacity, L"%lc: [%ls]", rootPath[0], label))
        FormatBounded(text, kShortTextCapacity, L"%lc:", rootPath[0]);
    return CString(text);
}

HTREEITEM CFolderTreeCtrl::FindOrInsertChild(const CString& text, HTREEITEM parent)
{
    if (HTREEITEM child = m_selection.Items().FindChild(parent, std::wstring_view(text.GetString(), text.GetLength())))
        return child;
    PathBuffer path;
    if (parent == TVI_ROOT) {
        FormatBounded(path, kPathCapacity, L"%lc:\\", text.IsEmpty() ? L'?' : text[0]);
    } else {
        // Room is kept for the backslash that ends the new item's own path.
        PathBuffer parentPath;
        if (!GetItemPath(parent, parentPath) ||
            !FormatBounded(path, kPathCapacity - 1, L"%ls%ls", parentPath, text.GetString()))
            return nullptr;
    }
    return InsertNewChild(text, parent, path);
}

// A child known to have no item yet, at the given path: the path is probed,
// and the item gets the folder images or, for a drive, its drive type's.
HTREEITEM CFolderTreeCtrl::InsertNewChild(const CString& text, HTREEITEM parent, const wchar_t* path, HTREEITEM after)
{
    bool hasSubfolders = HasSubfolders(path);
    if (parent != TVI_ROOT)
        return InsertChildItem(parent, text, kImageFolderClosed, kImageFolderOpen, hasSubfolders);

    int image = kImageDriveFixed;
    switch (GetDriveTypeW(path)) {
    case DRIVE_CDROM:
        image = kImageDriveCdrom;
        break;
    case DRIVE_REMOVABLE:
        image = path[0] == L'A' ? kImageDriveFloppy : kImageDriveRemovable;
        break;
    default:
        break;
    }
    return InsertChildItem(TVI_ROOT, text, image, image, hasSubfolders, after);
}

HTREEITEM CFolderTreeCtrl::InsertChildItem(HTREEITEM parent, const CString& text, int image, int selectedImage,
                                           bool hasSubfolders, HTREEITEM after)
{
    UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    if (hasSubfolders)
        mask |= TVIF_CHILDREN;
    HTREEITEM item = InsertItem(mask, text, image, selectedImage, hasSubfolders ? 1 : 0, parent, after);
    if (item)
        m_selection.Items().Add(item, parent, text, after);
    return item;
}

void CFolderTreeCtrl::DeleteChildItem(HTREEITEM item)
{
    ForgetListingsBelow(item);
    DeleteItem(item);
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
    m_expandingWithoutRelisting = true;
    Expand(item, code);
    m_expandingWithoutRelisting = false;
}
