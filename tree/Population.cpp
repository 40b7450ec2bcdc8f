#include "tree/FolderTreeCtrl.h"

#include "framework/Dpi.h"
#include "framework/FolderAccess.h"
#include "framework/VisibleText.h"
#include "framework/UniqueHandle.h"
#include "framework/Wow64RedirectionOff.h"

namespace {

HTREEITEM DriveItem(const ItemIndex& items, wchar_t letter)
{
    for (HTREEITEM drive : items.Children(TVI_ROOT)) {
        if (!items.Text(drive).IsEmpty() && items.Text(drive)[0] == letter)
            return drive;
    }
    return nullptr;
}

CString DriveText(wchar_t letter, const CString& label)
{
    wchar_t text[kShortTextCapacity];
    // A label too long for the item text falls back to the plain letter.
    if (label.IsEmpty() ||
        !FormatBounded(text, kShortTextCapacity, L"%lc: [%ls]", letter, VisibleText(label).GetString()))
        FormatBounded(text, kShortTextCapacity, L"%lc:", letter);
    return CString(text);
}

int DriveImage(UINT type, wchar_t letter)
{
    switch (type) {
    case DRIVE_CDROM:
        return kImageDriveCdrom;
    case DRIVE_REMOVABLE:
        return letter == L'A' ? kImageDriveFloppy : kImageDriveRemovable;
    default:
        return kImageDriveFixed;
    }
}

} // namespace

void CFolderTreeCtrl::InitImageList()
{
    ApplyDpi(DpiOfWindow(m_hWnd));
}

// The control's own check boxes are made for the DPI it was created at; past
// a change of DPI they are drawn anew for it, as are the icons.
void CFolderTreeCtrl::ApplyDpi(UINT dpi)
{
    const bool redrawCheckBoxes = m_images.CheckBoxes() || (m_images.Dpi() != 0 && dpi != m_images.Dpi());
    TreeImages images;
    images.Build(dpi, redrawCheckBoxes);
    SetImageList(images.Icons(), TVSIL_NORMAL);
    if (images.CheckBoxes())
        SetImageList(images.CheckBoxes(), TVSIL_STATE);
    // The old lists go only once the control holds the new ones.
    m_images = std::move(images);
    SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(-1), 0); // back to the font's height
    const int fontRow = static_cast<int>(SendMessage(TVM_GETITEMHEIGHT, 0, 0));
    SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(std::max(fontRow, m_images.Metrics().minRowHeight)), 0);
    SendMessage(TVM_SETINDENT, static_cast<WPARAM>(m_images.Metrics().indent), 0);
}

void CFolderTreeCtrl::InsertDrives()
{
    InsertDrives(GetLogicalDrives());
}

// Every new drive's item goes in at once, at its place in letter order, as
// its letter alone; its type, label and root probe are asked on the listing
// threads. Drives that answer within one wait, shared by all, get their
// text, image and button before the tree is drawn, and their first level
// in a second shared wait; a drive that answers later gets them when its
// answer arrives. The window never waits on a drive that does not answer.
void CFolderTreeCtrl::InsertDrives(DWORD letters, DWORD firstLevelWaitMs)
{
    std::vector<HTREEITEM> added;
    HTREEITEM after = TVI_FIRST;
    for (int bit = 0; bit < 26; ++bit) {
        if (!(letters & (1u << bit)))
            continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
        if (HTREEITEM existing = DriveItem(Items(), letter)) {
            after = existing;
            continue;
        }
        const wchar_t text[] = {letter, L':', L'\0'};
        HTREEITEM drive = InsertChildItem(TVI_ROOT, CString(text), kImageDriveFixed, kImageDriveFixed, false, after);
        if (!drive)
            continue;
        after = drive;
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        m_listings.RequestDriveFacts(drive, root);
        added.push_back(drive);
    }
    WaitForListings(added, kListingWaitMs, false);
    std::vector<HTREEITEM> answered;
    for (HTREEITEM drive : added) {
        if (!m_listings.AwaitsDriveFacts(drive))
            answered.push_back(drive);
    }
    WaitForListings(answered, firstLevelWaitMs, false);
    ShowCursorChange(m_hWnd);
}

void CFolderTreeCtrl::ApplyDriveFacts(HTREEITEM drive, const DriveFacts& facts, bool wantOpen)
{
    const wchar_t letter = Items().Text(drive)[0];
    const CString text = DriveText(letter, facts.label);
    const int image = DriveImage(facts.type, letter);
    SetItem(drive, text, image, image, facts.hasSubfolders ? 1 : 0);
    m_selection.Items().Rename(drive, text);
    // The drive answers: its first level is listed now, and a press made
    // while its facts were on their way still opens it.
    ListChildren(drive, 0, false);
    m_listings.SetWantOpen(drive, wantOpen);
}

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
