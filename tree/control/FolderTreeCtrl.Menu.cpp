#include "tree/control/FolderTreeCtrl.h"

#include "framework/Dpi.h"
#include "framework/VisibleText.h"
#include "tree/control/DisplayFolder.h"

#include <string>

namespace {

// The label of the first entry must fit its buffer: a name too long for it
// is shortened, at a whole character, and ends in "..." so it reads as cut.
CString DisplayFolderLabel(const CString& name)
{
    wchar_t label[kShortTextCapacity];
    if (FormatBounded(label, kShortTextCapacity, L"Display Folder %ls   ", name.GetString()))
        return CString(label);
    constexpr int kFixedLength = 15 + 3 + 3; // "Display Folder ", "...", the three spaces
    int keep = static_cast<int>(kShortTextCapacity) - 1 - kFixedLength;
    if (IS_HIGH_SURROGATE(name[keep - 1]))
        --keep;
    CString shortened(name.GetString(), keep);
    FormatBounded(label, kShortTextCapacity, L"Display Folder %ls...   ", shortened.GetString());
    return CString(label);
}

// A menu takes "&" as the mark of an access key: doubled, it shows as
// itself, so names and paths read exactly as they are.
CString MenuText(const wchar_t* text)
{
    CString shown;
    for (const wchar_t* character = text; *character; ++character) {
        if (*character == L'&')
            shown += L'&';
        shown += *character;
    }
    return shown;
}

// The entries besides the listed folders: the first, Select or Deselect,
// Copy Sizes, Sort by Size, two separators (counted as whole rows), and a
// row for the menu's frame.
constexpr int kOwnRows = 7;

// How many entries of listed folders the menu can hold and still fit the
// work area of the window's monitor, at the window's DPI; the last of them
// may have to be the "… and N more" line.
size_t ListedRowsThatFit(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return 1;
    const int rows = (monitor.rcWork.bottom - monitor.rcWork.top) / MenuRowHeightForDpi(DpiOfWindow(window));
    return rows > kOwnRows + 1 ? static_cast<size_t>(rows - kOwnRows) : 1;
}

} // namespace

// A folder listed before has its menu at once, from the subfolders the tree
// holds, and its new listing goes in when it comes. One with none yet is
// waited for, so that the menu can list them.
DWORD CFolderTreeCtrl::MenuListingWaitMs(HTREEITEM item) const
{
    return Items().Children(item).empty() ? kListingWaitMs : 0;
}

void CFolderTreeCtrl::OnRButtonDown(UINT, POINT point)
{
    UINT hitFlags = 0;
    HTREEITEM item = HitTest(point, &hitFlags);
    if (!item)
        return;
    MakeCaretAndRelist(item, MenuListingWaitMs(item));
    ShowContextMenu(item, point);
}

// A request from the keyboard comes with the point (-1, -1): the menu of the
// caret item. A right press has shown its menu already, so a request from the
// mouse changes nothing.
void CFolderTreeCtrl::OnContextMenu(HWND, POINT screenPoint)
{
    if (screenPoint.x == -1 && screenPoint.y == -1)
        ShowCaretMenu();
}

// The menu of the caret item, after the press prefix without a hit test,
// placed at the item rather than at the mouse.
void CFolderTreeCtrl::ShowCaretMenu()
{
    HTREEITEM item = GetSelectedItem();
    if (!item)
        return;
    MakeCaretAndRelist(item, MenuListingWaitMs(item));
    POINT point{0, 0};
    RECT label;
    if (GetItemRect(item, &label, true))
        point = POINT{label.left, label.bottom};
    ShowContextMenu(item, point);
}

void CFolderTreeCtrl::ShowContextMenu(HTREEITEM item, POINT point)
{
    // The menu and what it lists live until the next menu: its command
    // arrives after it has closed, and names an entry by its position.
    m_menuListed.clear();
    CMenu& menu = m_contextMenu;
    if (!menu.CreatePopupMenu())
        return;
    MENUINFO style{};
    style.cbSize = sizeof style;
    style.fMask = MIM_STYLE;
    style.dwStyle = MNS_NOTIFYBYPOS;
    SetMenuInfo(menu.GetSafeHmenu(), &style);

    if (!Items().IsDrive(item)) {
        menu.AppendMenu(MF_STRING, ID_DISPLAY_FOLDER, MenuText(DisplayFolderLabel(VisibleText(Items().Text(item)))));
    } else {
        wchar_t label[kShortTextCapacity];
        FormatBounded(label, kShortTextCapacity, L"Display Disk %lc  ", Items().DriveLetter(item));
        menu.AppendMenu(MF_STRING, ID_DISPLAY_FOLDER, label);
    }
    menu.AppendMenu(MF_SEPARATOR);
    if (!IsChecked(item))
        menu.AppendMenu(MF_STRING, ID_SELECT_SUBTREE, L"Select this folder and all SubFolder");
    else
        menu.AppendMenu(MF_STRING, ID_DESELECT_SUBTREE, L"Deselect this folder and all SubFolder");
    menu.AppendMenu(MF_STRING, ID_COPY_SIZES, L"Copy Sizes\tCtrl+Shift+C");
    menu.AppendMenu(MF_STRING | (m_sortBySize ? MF_CHECKED : MF_UNCHECKED), ID_SORT_BY_SIZE, L"Sort by Size");
    menu.AppendMenu(MF_SEPARATOR);
    if (m_selection.AnyChildBold(item))
        AppendListedFolders(m_selection.CheckedDescendants(item));
    else
        menu.AppendMenu(MF_STRING, 0, L"0 Subfolder Selected");

    RECT window;
    GetWindowRect(&window);
    menu.TrackPopupMenu(0, point.x + window.left, point.y + window.top, m_hWnd);
}

// As many of the ticked folders as fit the screen; past that, a greyed
// last line says how many more there are. Only the listed ones are given
// paths, so a drive with thousands of ticks below opens its menu at once.
void CFolderTreeCtrl::AppendListedFolders(const std::vector<HTREEITEM>& checked)
{
    const size_t rows = ListedRowsThatFit(m_hWnd);
    const size_t listed = checked.size() <= rows ? checked.size() : rows - 1;
    m_menuListedFrom = static_cast<size_t>(GetMenuItemCount(m_contextMenu.GetSafeHmenu()));
    for (size_t index = 0; index < listed; ++index) {
        PathBuffer path;
        if (GetItemPath(checked[index], path) &&
            m_contextMenu.AppendMenu(MF_STRING, ID_SUBFOLDER_ENTRY, MenuText(VisibleText(path))))
            m_menuListed.push_back(checked[index]);
    }
    if (listed < checked.size()) {
        wchar_t more[kShortTextCapacity];
        FormatBounded(more, kShortTextCapacity, L"\u2026 and %zu more", checked.size() - listed);
        m_contextMenu.AppendMenu(MF_STRING | MF_GRAYED, 0, more);
    }
}

// A chosen entry, by its position in the menu last shown: a listed folder
// becomes the caret and is scrolled into view; the others are the commands.
LRESULT CFolderTreeCtrl::OnMenuCommandByPosition(WPARAM position, LPARAM menu)
{
    if (reinterpret_cast<HMENU>(menu) != m_contextMenu.GetSafeHmenu())
        return 0;
    const UINT id = GetMenuItemID(m_contextMenu.GetSafeHmenu(), static_cast<int>(position));
    if (id != ID_SUBFOLDER_ENTRY) {
        // The commands go where the message map sends them.
        if (id != 0 && id != UINT(-1))
            SendMessage(WM_COMMAND, id, 0);
        return 0;
    }
    if (position < m_menuListedFrom || position - m_menuListedFrom >= m_menuListed.size())
        return 0;
    // Gone from the tree since the menu was built (a refresh took it out).
    HTREEITEM item = m_menuListed[position - m_menuListedFrom];
    if (!Items().Contains(item))
        return 0;
    SelectItem(item);
    EnsureVisible(item);
    return 0;
}

void CFolderTreeCtrl::OnMenuCommand(UINT id)
{
    HTREEITEM item = GetSelectedItem();
    if (!item)
        return;
    if (id == ID_SORT_BY_SIZE) {
        SetSortBySize(!m_sortBySize);
        return;
    }
    if (id == ID_COPY_SIZES) {
        RaiseCopySizes(item);
        return;
    }
    if (id == ID_DISPLAY_FOLDER) {
        PathBuffer path;
        if (GetItemPath(item, path))
            DisplayFolder(::GetParent(m_hWnd), path);
        return;
    }
    ApplySelectionChange(item, id == ID_SELECT_SUBTREE);
}
