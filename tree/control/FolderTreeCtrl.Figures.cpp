#include "tree/control/FolderTreeCtrl.h"

#include "framework/Dpi.h"
#include "framework/VisibleText.h"
#include "tree/control/SpaceText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// What the rows show beside the names: each folder's size that its owner
// knows, in grey in a column of sizes, a bar of its share of its parent's
// size, and for a drive its free space. The item texts stay the names, so
// everything that reads them (the menu, the command line's folders, the
// marks) is as before. The figures are drawn after the control has drawn
// the row, at every DPI.

// A drive's row adds its free space after its size.
CString CFolderTreeCtrl::DriveNote(HTREEITEM item, CString text) const
{
    if (const std::optional<DriveSpace> space = Items().SpaceOf(item)) {
        if (!text.IsEmpty())
            text += L"   ";
        text += DriveSpaceText(space->freeBytes, space->totalBytes);
    }
    return text;
}

// Only a ticked row has a size: the selection is what is measured.
CString CFolderTreeCtrl::RowNoteText(HTREEITEM item) const
{
    CString size;
    if (IsChecked(item))
        size = SizesOf({item}).front().text;
    return DriveNote(item, size);
}

namespace {

// A bar's share, from 0 to 1; none when the whole is not known.
std::optional<double> ShareOf(std::optional<uint64_t> part, std::optional<uint64_t> whole)
{
    if (!part || !whole || *whole == 0)
        return std::nullopt;
    return std::min(1.0, static_cast<double>(*part) / static_cast<double>(*whole));
}

LONG TextWidth(HDC dc, const CString& text)
{
    SIZE extent{};
    if (text.IsEmpty() || !GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent))
        return 0;
    return extent.cx;
}

} // namespace

// Everything a paint's notes need is asked here, once: the sizes of the
// ticked rows in view and of their parents in one call, each label's end
// and each text's width, and where each note goes.
void CFolderTreeCtrl::PrepareRowNotes(HDC dc)
{
    m_rowNotes.clear();
    m_noteFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
    const UINT dpi = DpiOfWindow(m_hWnd);
    m_noteGap = ScaleForDpi(8, dpi);
    m_barWidth = ScaleForDpi(kBarWidthAt96Dpi, dpi);
    if (m_noteFont != m_boldFrom || !m_boldFont) {
        LOGFONTW bold{};
        const HGDIOBJ from = m_noteFont ? static_cast<HGDIOBJ>(m_noteFont) : GetStockObject(DEFAULT_GUI_FONT);
        if (GetObjectW(from, sizeof bold, &bold)) {
            bold.lfWeight = FW_BOLD;
            m_boldFont.reset(CreateFontIndirectW(&bold));
        }
        m_boldFrom = m_noteFont;
    }

    // Each row's tick is asked once: each question names an item, which
    // costs Wine's control a search.
    std::vector<std::pair<HTREEITEM, bool>> rows;
    std::vector<HTREEITEM> asked;
    std::unordered_map<HTREEITEM, size_t> askedAt;
    const UINT inView = GetVisibleCount() + 1;
    for (HTREEITEM item = GetFirstVisibleItem(); item && rows.size() < inView; item = GetNextVisibleItem(item)) {
        const bool ticked = IsChecked(item);
        rows.emplace_back(item, ticked);
        if (!ticked)
            continue;
        for (HTREEITEM folder : {item, Items().Parent(item)}) {
            if (folder && askedAt.emplace(folder, asked.size()).second)
                asked.push_back(folder);
        }
    }
    const std::vector<FolderSize> sizes = SizesOf(asked);
    auto sizeOf = [&](HTREEITEM folder) -> const FolderSize* {
        const auto found = askedAt.find(folder);
        return folder && found != askedAt.end() ? &sizes[found->second] : nullptr;
    };

    std::vector<NoteRow> layout;
    const HGDIOBJ previous = m_noteFont ? SelectObject(dc, m_noteFont) : nullptr;
    for (const auto& [row, ticked] : rows) {
        RowNote note;
        note.item = row;
        const FolderSize* size = ticked ? sizeOf(row) : nullptr;
        const std::optional<DriveSpace> space = Items().SpaceOf(row);
        if (size && size->bytes) {
            note.size = size->text;
            if (space && space->totalBytes >= space->freeBytes)
                note.share = ShareOf(space->totalBytes - space->freeBytes, space->totalBytes);
            else if (const FolderSize* parent = sizeOf(Items().Parent(row)))
                note.share = ShareOf(size->bytes, parent->bytes);
        }
        if (space)
            note.trailing = DriveSpaceText(space->freeBytes, space->totalBytes);
        RECT label;
        if ((note.size.IsEmpty() && note.trailing.IsEmpty()) || !GetItemRect(row, &label, true))
            continue;
        layout.push_back(NoteRow{LabelEnd(dc, row, label), TextWidth(dc, note.size), TextWidth(dc, note.trailing)});
        m_rowNotes.push_back(std::move(note));
    }
    if (previous)
        SelectObject(dc, previous);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const std::vector<NotePlace> places = LayOutNotes(layout, NoteMetrics{m_noteGap, m_barWidth, client.right});
    for (size_t at = 0; at < places.size(); ++at)
        m_rowNotes[at].place = places[at];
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
        PrepareRowNotes(draw.nmcd.hdc);
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYPOSTPAINT;
        return;
    case CDDS_ITEMPOSTPAINT:
        DrawRowNote(draw);
        *result = CDRF_DODEFAULT;
        return;
    default:
        *result = CDRF_DODEFAULT;
        return;
    }
}

// In the control's own font, whatever the row's (a bold one is the
// marks'), in the system's grey; the bar framed in that grey and filled in
// the highlight colour, which high-contrast schemes keep apart from the
// window's.
void CFolderTreeCtrl::DrawRowNote(const NMTVCUSTOMDRAW& draw)
{
    auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    const auto note =
        std::find_if(m_rowNotes.begin(), m_rowNotes.end(), [&](const RowNote& row) { return row.item == item; });
    if (note == m_rowNotes.end())
        return;
    HDC dc = draw.nmcd.hdc;
    const RECT& row = draw.nmcd.rc;
    const NotePlace& place = note->place;
    const int saved = SaveDC(dc);
    if (m_noteFont)
        SelectObject(dc, m_noteFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (!note->size.IsEmpty()) {
        if (note->share)
            DrawShareBar(dc, RECT{place.barLeft, row.top, place.barLeft + m_barWidth, row.bottom}, *note->share);
        RECT size{place.barLeft + m_barWidth, row.top, place.sizeRight, row.bottom};
        DrawTextW(dc, note->size.GetString(), note->size.GetLength(), &size, kTextFormat | DT_RIGHT);
    }
    if (!note->trailing.IsEmpty()) {
        RECT trailing{place.trailingLeft, row.top, std::max(place.trailingLeft, row.right), row.bottom};
        DrawTextW(dc, note->trailing.GetString(), note->trailing.GetLength(), &trailing,
                  kTextFormat | DT_END_ELLIPSIS);
    }
    RestoreDC(dc, saved);
}

void CFolderTreeCtrl::DrawShareBar(HDC dc, const RECT& cell, double share) const
{
    const UINT dpi = DpiOfWindow(m_hWnd);
    const LONG frame = ScaleForDpi(1, dpi);
    const LONG height = std::max<LONG>(ScaleForDpi(6, dpi), (cell.bottom - cell.top) / 2);
    const LONG top = cell.top + (cell.bottom - cell.top - height) / 2;
    const RECT outer{cell.left, top, cell.right, top + height};
    const RECT inner{outer.left + frame, outer.top + frame, outer.right - frame, outer.bottom - frame};
    FillRect(dc, &outer, GetSysColorBrush(COLOR_GRAYTEXT));
    FillRect(dc, &inner, GetSysColorBrush(COLOR_WINDOW));
    const auto filled = static_cast<LONG>(static_cast<double>(inner.right - inner.left) * share + 0.5);
    const RECT part{inner.left, inner.top, inner.left + filled, inner.bottom};
    if (filled > 0)
        FillRect(dc, &part, GetSysColorBrush(COLOR_HIGHLIGHT));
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
