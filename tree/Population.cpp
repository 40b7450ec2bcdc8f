#include "tree/FolderTreeCtrl.h"

#include "framework/DirectoryListing.h"
#include "framework/FolderAccess.h"
#include "framework/Icon.h"
#include "framework/UniqueHandle.h"
#include "framework/Wow64RedirectionOff.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

bool EndsWithBackslash(const wchar_t* text)
{
    size_t length = wcslen(text);
    return length > 0 && text[length - 1] == L'\\';
}

// The folder path with a final backslash, in a buffer of its own size.
bool WithBackslash(const wchar_t* folder, PathBuffer& out)
{
    return FormatBounded(out, kPathCapacity, EndsWithBackslash(folder) ? L"%ls" : L"%ls\\", folder);
}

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

// Lists one folder: calls visit(name, entryPath) for each entry that the
// listing reports as a folder. Files are never offered, as they can never be
// entered. An entry whose item path (entry path and a backslash) would not
// fit is passed over: a cut path could name another folder. visit returns
// false to stop.
template <class Visit>
void ForEachFolderEntry(const wchar_t* folder, Visit visit)
{
    PathBuffer prefix;
    if (!WithBackslash(folder, prefix))
        return;
    DirectoryListing listing(prefix);
    while (const WIN32_FIND_DATAW* entry = listing.Next()) {
        if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        PathBuffer entryPath;
        if (!FormatBounded(entryPath, kPathCapacity - 1, L"%ls%ls", prefix, entry->cFileName))
            continue;
        if (!visit(static_cast<const wchar_t*>(entry->cFileName), static_cast<const wchar_t*>(entryPath)))
            return;
    }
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
    DeleteItem(item);
    m_selection.Items().Remove(item);
}

// A folder can be entered when it could become the current directory: the
// answer SetCurrentDirectoryW would give, without changing the current
// directory (nothing else may see it change, and a path past the Windows
// limit must never reach it).
bool CFolderTreeCtrl::HasSubfolders(const wchar_t* path) const
{
    const Wow64RedirectionOff redirectionOff;
    bool found = false;
    ForEachFolderEntry(path, [&](const wchar_t*, const wchar_t* entryPath) {
        found = CanOpenAsCurrentDirectory(entryPath);
        return !found;
    });
    return found;
}

void CFolderTreeCtrl::PopulateChildren(HTREEITEM item)
{
    PopulateChildren(item, nullptr);
}

void CFolderTreeCtrl::PopulateChildren(HTREEITEM item, std::vector<HTREEITEM>* vanished)
{
    if (!item)
        return;
    PathBuffer path;
    if (!GetItemPath(item, path))
        return;

    // Existing children are matched through the index, so a folder of
    // thousands costs what its listing costs. A child that has its item
    // already needs no probe; it is entered only when that can still decide
    // whether the checked item's subtree gets marked. The listing and the
    // probes come first, with WOW64's redirection off; the items are
    // inserted after, with it back on.
    struct NewChild {
        CString name;
        bool hasSubfolders;
    };
    std::vector<NewChild> newChildren;
    const bool checked = m_selection.IsChecked(item);
    bool enteredOne = false;
    std::unordered_set<HTREEITEM> listed;
    {
        const Wow64RedirectionOff redirectionOff;
        ForEachFolderEntry(path, [&](const wchar_t* name, const wchar_t* entryPath) {
            HTREEITEM knownItem = m_selection.Items().FindChild(item, name);
            bool known = knownItem != nullptr;
            if (known && vanished)
                listed.insert(knownItem);
            if (known && (enteredOne || !checked))
                return true;
            if (!CanOpenAsCurrentDirectory(entryPath))
                return true;
            enteredOne = true;
            if (!known)
                newChildren.push_back(NewChild{CString(name), HasSubfolders(entryPath)});
            return true;
        });
    }
    if (vanished) {
        for (HTREEITEM child : ChildrenOf(item)) {
            if (!listed.count(child))
                vanished->push_back(child);
        }
    }
    for (const NewChild& child : newChildren)
        InsertChildItem(item, child.name, kImageFolderClosed, kImageFolderOpen, child.hasSubfolders);
    // Marking the checked item's subtree once after the listing leaves the
    // same marks as marking it after every subfolder.
    if (enteredOne && checked)
        m_selection.MarkSubtree(item, true);
}

void CFolderTreeCtrl::ExpandWithoutRelisting(HTREEITEM item, UINT code)
{
    m_expandingWithoutRelisting = true;
    Expand(item, code);
    m_expandingWithoutRelisting = false;
}
