#include "tree/control/FolderTreeCtrl.h"

#include "framework/Dpi.h"
#include "framework/VisibleText.h"
#include "tree/control/SpaceText.h"

#include <algorithm>
#include <string>

// What the rows show beside the names: each folder's size that its owner
// knows, in grey after the name, and for a drive its free space. The item
// texts stay the names, so everything that reads them (the menu, the
// command line's folders, the marks) is as before. The figures are drawn
// after the control has drawn the row, at every DPI.

CString CFolderTreeCtrl::RowNoteText(HTREEITEM item) const
{
    CString text = NoteOf(item).size;
    if (Items().Parent(item) == nullptr) {
        if (auto space = m_driveSpace.find(item); space != m_driveSpace.end()) {
            if (!text.IsEmpty())
                text += L"   ";
            text += DriveSpaceText(space->second.freeBytes, space->second.totalBytes);
        }
    }
    return text;
}

void CFolderTreeCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    const auto& draw = *reinterpret_cast<const NMTVCUSTOMDRAW*>(header);
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYPOSTPAINT;
        return;
    case CDDS_ITEMPOSTPAINT:
        DrawNoteAfterLabel(draw);
        *result = CDRF_DODEFAULT;
        return;
    default:
        *result = CDRF_DODEFAULT;
        return;
    }
}

// In the control's own font, whatever the row's (a bold one is the
// marks'), a little after the label, in the system's grey.
void CFolderTreeCtrl::DrawNoteAfterLabel(const NMTVCUSTOMDRAW& draw)
{
    auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    if (!item || !Items().Contains(item))
        return;
    const CString text = RowNoteText(item);
    RECT label;
    if (text.IsEmpty() || !GetItemRect(item, &label, true))
        return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT place{label.right + ScaleForDpi(8, DpiOfWindow(m_hWnd)), label.top, client.right, label.bottom};
    if (place.left >= place.right)
        return;
    HDC dc = draw.nmcd.hdc;
    const int saved = SaveDC(dc);
    if (auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)))
        SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.GetString(), text.GetLength(), &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    RestoreDC(dc, saved);
}

// The full path, then what the owner knows: the size and what was counted,
// or that the count goes on. The control asks in the form its parent
// answered WM_NOTIFYFORMAT with; both put the text where the header says.
void CFolderTreeCtrl::OnGetInfoTip(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    PathBuffer path;
    if (!tip->pszText || tip->cchTextMax <= 0 || !Items().Contains(tip->hItem) || !GetItemPath(tip->hItem, path))
        return;
    std::wstring text = VisibleText(path).GetString();
    const CString details = NoteOf(tip->hItem).details;
    if (!details.IsEmpty()) {
        text += L"\n";
        text += details.GetString();
    }
    const size_t room = static_cast<size_t>(tip->cchTextMax) - 1;
    if (header->code == TVN_GETINFOTIPA) {
        auto* narrow = reinterpret_cast<NMTVGETINFOTIPA*>(header);
        const int written = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(std::min(text.size(), room)),
                                                narrow->pszText, narrow->cchTextMax - 1, nullptr, nullptr);
        narrow->pszText[std::max(written, 0)] = '\0';
        return;
    }
    text.resize(std::min(text.size(), room));
    std::copy(text.begin(), text.end(), tip->pszText);
    tip->pszText[text.size()] = L'\0';
}
