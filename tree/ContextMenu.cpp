#include "tree/FolderTreeCtrl.h"

#include "framework/VisibleText.h"
#include "tree/DisplayFolder.h"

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

} // namespace

void CFolderTreeCtrl::OnRButtonDown(UINT, POINT point)
{
    UINT hitFlags = 0;
    HTREEITEM item = HitTest(point, &hitFlags);
    if (!item)
        return;
    MakeCaretAndRelist(item);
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
    MakeCaretAndRelist(item);
    POINT point{0, 0};
    RECT label;
    if (GetItemRect(item, &label, true))
        point = POINT{label.left, label.bottom};
    ShowContextMenu(item, point);
}

void CFolderTreeCtrl::ShowContextMenu(HTREEITEM item, POINT point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;

    const CString& text = Items().Text(item);
    if (Items().Parent(item)) {
        menu.AppendMenu(MF_STRING, ID_DISPLAY_FOLDER, MenuText(DisplayFolderLabel(VisibleText(text))));
    } else {
        wchar_t label[kShortTextCapacity];
        FormatBounded(label, kShortTextCapacity, L"Display Disk %lc  ", text.IsEmpty() ? L'?' : text[0]);
        menu.AppendMenu(MF_STRING, ID_DISPLAY_FOLDER, label);
    }
    menu.AppendMenu(MF_SEPARATOR);
    if (!IsChecked(item))
        menu.AppendMenu(MF_STRING, ID_SELECT_SUBTREE, L"Select this folder and all SubFolder");
    else
        menu.AppendMenu(MF_STRING, ID_DESELECT_SUBTREE, L"Deselect this folder and all SubFolder");
    menu.AppendMenu(MF_SEPARATOR);
    if (m_selection.AnyChildBold(item)) {
        for (HTREEITEM checked : m_selection.CheckedDescendants(item)) {
            PathBuffer path;
            if (GetItemPath(checked, path))
                menu.AppendMenu(MF_STRING, ID_SUBFOLDER_ENTRY, MenuText(VisibleText(path)));
        }
    } else
        menu.AppendMenu(MF_STRING, 0, L"0 Subfolder Selected");

    RECT window;
    GetWindowRect(&window);
    menu.TrackPopupMenu(0, point.x + window.left, point.y + window.top, m_hWnd);
}

void CFolderTreeCtrl::OnMenuCommand(UINT id)
{
    HTREEITEM item = GetSelectedItem();
    if (!item)
        return;
    if (id == ID_DISPLAY_FOLDER) {
        PathBuffer path;
        if (GetItemPath(item, path))
            DisplayFolder(::GetParent(m_hWnd), path);
        return;
    }
    ApplySelectionChange(item, id == ID_SELECT_SUBTREE);
}
