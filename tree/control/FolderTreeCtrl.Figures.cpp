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

// A drive's row adds its free space after its size.
CString CFolderTreeCtrl::DriveNote(HTREEITEM item, CString text) const
{
    if (Items().Parent(item) == nullptr) {
        if (auto space = m_driveSpace.find(item); space != m_driveSpace.end()) {
            if (!text.IsEmpty())
                text += L"   ";
            text += DriveSpaceText(space->second.freeBytes, space->second.totalBytes);
        }
    }
    return text;
}

// Only a ticked row has a size: the selection is what is measured.
CString CFolderTreeCtrl::RowNoteText(HTREEITEM item) const
{
    CString size;
    if (IsChecked(item))
        size = SizesOf({item}).front();
    return DriveNote(item, size);
}

void CFolderTreeCtrl::PrepareRowNotes()
{
    m_rowNotes.clear();
    std::vector<HTREEITEM> rows;
    std::vector<HTREEITEM> ticked;
    const UINT inView = GetVisibleCount() + 1;
    for (HTREEITEM item = GetFirstVisibleItem(); item && rows.size() < inView; item = GetNextVisibleItem(item)) {
        rows.push_back(item);
        if (IsChecked(item))
            ticked.push_back(item);
    }
    std::vector<CString> sizes = SizesOf(ticked);
    size_t next = 0;
    for (HTREEITEM row : rows) {
        CString size;
        if (next < ticked.size() && ticked[next] == row)
            size = std::move(sizes[next++]);
        CString note = DriveNote(row, std::move(size));
        if (!note.IsEmpty())
            m_rowNotes.emplace_back(row, std::move(note));
    }
    m_noteFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
    m_noteGap = ScaleForDpi(8, DpiOfWindow(m_hWnd));
    if (m_noteFont != m_boldFrom || !m_boldFont) {
        LOGFONTW bold{};
        const HGDIOBJ from = m_noteFont ? static_cast<HGDIOBJ>(m_noteFont) : GetStockObject(DEFAULT_GUI_FONT);
        if (GetObjectW(from, sizeof bold, &bold)) {
            bold.lfWeight = FW_BOLD;
            m_boldFont.reset(CreateFontIndirectW(&bold));
        }
        m_boldFrom = m_noteFont;
    }
}

// The control may keep the width a name had before it turned bold: the name
// is measured as drawn, and the note starts after whichever ends later.
LONG CFolderTreeCtrl::LabelEnd(HDC dc, HTREEITEM item, const RECT& label) const
{
    if (!IsBold(item) || !m_boldFont)
        return label.right;
    const CString shown = VisibleText(Items().Text(item));
    const HGDIOBJ previous = SelectObject(dc, m_boldFont.get());
    SIZE extent{};
    const bool measured = GetTextExtentPoint32W(dc, shown.GetString(), shown.GetLength(), &extent) != FALSE;
    SelectObject(dc, previous);
    // The label's own margin on each side, as the control leaves it.
    const LONG margin = GetSystemMetrics(SM_CXEDGE);
    return measured ? std::max<LONG>(label.right, label.left + extent.cx + 2 * margin) : label.right;
}

void CFolderTreeCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    const auto& draw = *reinterpret_cast<const NMTVCUSTOMDRAW*>(header);
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        PrepareRowNotes();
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
    const auto note = std::find_if(m_rowNotes.begin(), m_rowNotes.end(),
                                   [&](const std::pair<HTREEITEM, CString>& row) { return row.first == item; });
    RECT label;
    if (note == m_rowNotes.end() || !GetItemRect(item, &label, true))
        return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    HDC dc = draw.nmcd.hdc;
    RECT place{LabelEnd(dc, item, label) + m_noteGap, label.top, client.right, label.bottom};
    if (place.left >= place.right)
        return;
    const int saved = SaveDC(dc);
    if (m_noteFont)
        SelectObject(dc, m_noteFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const CString& text = note->second;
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
    const CString details = DetailsOf(tip->hItem);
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
