#include "tree/control/FolderTreeCtrl.h"

#include "framework/Contrast.h"
#include "framework/Dpi.h"
#include "framework/VisibleText.h"
#include "tree/control/SpaceText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// What the rows show beside the names, in columns under the header: each
// folder's size that its owner knows, right-aligned at one x, a bar of its
// share of its parent's size, and after a drive's name its free space. The
// item texts stay the names, so everything that reads them (the menu, the
// command line's folders, the marks) is as before; a name that reaches the
// sizes' column is only drawn cut, with an ellipsis. The figures are drawn
// after the control has drawn the row, at every DPI.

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

// The widest text a size can take below a terabyte: the sizes' column is
// as wide as that, so a new figure never moves it.
constexpr const wchar_t* kWidestFigure = L"1023.99 GB";

constexpr UINT kNoteTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

} // namespace

// The figures' grey, darkened where the scheme's is too pale to read on the
// window's colour; a high-contrast scheme's own colours are kept as they are.
COLORREF CFolderTreeCtrl::NoteTextColour() const
{
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON))
        return grey;
    constexpr double kLegibleRatio = 4.5;
    return LegibleColour(grey, BackgroundColour(), GetSysColor(COLOR_WINDOWTEXT), kLegibleRatio);
}

COLORREF CFolderTreeCtrl::BackgroundColour() const
{
    const auto set = static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR));
    return set == CLR_NONE ? GetSysColor(COLOR_WINDOW) : set;
}

// Everything a paint's notes need is asked here, once: the sizes of the
// ticked rows in view and of their parents in one call, each label's end
// and each text's width, and where the columns stand. Every row in view
// takes part, with a note or not: its name decides the column, and it may
// be cut there.
void CFolderTreeCtrl::PrepareRowNotes(HDC dc)
{
    m_rowNotes.clear();
    // The colours once a paint, not once a row: the text's is worked out.
    m_noteBack = BackgroundColour();
    m_noteColour = NoteTextColour();
    m_noteFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
    const UINT dpi = DpiOfWindow(m_hWnd);
    m_noteGap = ScaleForDpi(8, dpi);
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
    LONG figureWidth = TextWidth(dc, kWidestFigure);
    for (const auto& [row, ticked] : rows) {
        RowNote note;
        note.item = row;
        note.bold = IsBold(row);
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
            note.space = DriveSpaceText(space->freeBytes, space->totalBytes);
        RECT label;
        if (!GetItemRect(row, &label, true))
            continue;
        note.labelEnd = LabelEnd(dc, row, label);
        figureWidth = std::max(figureWidth, TextWidth(dc, note.size));
        layout.push_back(NoteRow{note.labelEnd, TextWidth(dc, note.space)});
        m_rowNotes.push_back(std::move(note));
    }
    if (previous)
        SelectObject(dc, previous);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    NoteMetrics metrics;
    metrics.gap = m_noteGap;
    metrics.barWidth = ScaleForDpi(kBarWidthAt96Dpi, dpi);
    metrics.figureWidth = figureWidth;
    metrics.clientRight = client.right;
    metrics.folderWidth = m_draggedWidths[FolderHeader::kFolderColumn];
    metrics.sizeWidth = m_draggedWidths[FolderHeader::kSizeColumn];
    metrics.shareWidth = m_draggedWidths[FolderHeader::kShareColumn];
    const NoteColumns columns = LayOutColumns(layout, metrics);

    // The tree scrolls and redraws only the rows it uncovers: rows drawn
    // for other columns, or scrolled sideways under columns that stay, are
    // all drawn again.
    const int scroll = GetScrollPos(m_hWnd, SB_HORZ);
    if (m_columnsDrawn && (columns != m_columns || scroll != m_columnsScroll))
        InvalidateRect(m_hWnd, nullptr, TRUE);
    m_columns = columns;
    m_columnsScroll = scroll;
    m_columnsDrawn = true;
    ShowColumnsInHeader(columns);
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

CFolderTreeCtrl::RowNote* CFolderTreeCtrl::NoteOf(HTREEITEM item)
{
    const auto note =
        std::find_if(m_rowNotes.begin(), m_rowNotes.end(), [&](const RowNote& row) { return row.item == item; });
    return note == m_rowNotes.end() ? nullptr : &*note;
}

void CFolderTreeCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto& draw = *reinterpret_cast<NMTVCUSTOMDRAW*>(header);
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        PrepareRowNotes(draw.nmcd.hdc);
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        ClipRowName(draw);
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

// A name that reaches the names' column is drawn by the control up to it
// and no further; its colours, as the control is about to draw it, are
// kept for the ellipsis that ends it.
void CFolderTreeCtrl::ClipRowName(const NMTVCUSTOMDRAW& draw)
{
    RowNote* note = NoteOf(reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec));
    if (!note)
        return;
    note->textColour = draw.clrText;
    note->backColour = draw.clrTextBk;
    note->cut = note->labelEnd > m_columns.folderRight;
    if (!note->cut)
        return;
    HDC dc = draw.nmcd.hdc;
    m_clipBefore.reset(CreateRectRgn(0, 0, 0, 0));
    m_hadClip = m_clipBefore && GetClipRgn(dc, static_cast<HRGN>(m_clipBefore.get())) == 1;
    IntersectClipRect(dc, draw.nmcd.rc.left, draw.nmcd.rc.top, m_columns.folderRight, draw.nmcd.rc.bottom);
}

// In the control's own font, whatever the row's (a bold one is the
// marks'), in a grey that can be read; the bar framed in the system's grey
// and filled in the highlight colour, which high-contrast schemes keep
// apart from the window's. What stood in the row's columns before is
// erased first, so a new figure never lands on an old one.
void CFolderTreeCtrl::DrawRowNote(const NMTVCUSTOMDRAW& draw)
{
    RowNote* note = NoteOf(reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec));
    if (!note)
        return;
    HDC dc = draw.nmcd.hdc;
    const RECT& row = draw.nmcd.rc;
    const NoteColumns& columns = m_columns;
    if (note->cut) {
        SelectClipRgn(dc, m_hadClip ? static_cast<HRGN>(m_clipBefore.get()) : nullptr);
        m_clipBefore.reset();
    }
    const int saved = SaveDC(dc);
    const RECT figures{columns.folderRight, row.top, std::max(columns.folderRight, row.right), row.bottom};
    // The DC's own brush: nothing to make and free for each row.
    const auto background = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, m_noteBack);
    FillRect(dc, &figures, background);
    if (note->cut)
        DrawEllipsis(dc, *note, row);
    if (m_noteFont)
        SelectObject(dc, m_noteFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_noteColour);
    if (!note->size.IsEmpty()) {
        RECT size{columns.folderRight + m_noteGap, row.top, columns.sizeRight, row.bottom};
        DrawTextW(dc, note->size.GetString(), note->size.GetLength(), &size, kNoteTextFormat | DT_RIGHT);
        if (note->share && columns.barRight > columns.barLeft)
            DrawShareBar(dc, RECT{columns.barLeft, row.top, columns.barRight, row.bottom}, *note->share);
    }
    // A drive's free space after its name, in what the names' column leaves.
    const LONG spaceLeft = note->labelEnd + m_noteGap;
    if (!note->space.IsEmpty() && !note->cut && spaceLeft < columns.folderRight) {
        RECT space{spaceLeft, row.top, columns.folderRight, row.bottom};
        SetDCBrushColor(dc, m_noteBack);
        FillRect(dc, &space, background);
        DrawTextW(dc, note->space.GetString(), note->space.GetLength(), &space, kNoteTextFormat | DT_END_ELLIPSIS);
    }
    RestoreDC(dc, saved);
}

// "…" at the end of the names' column, over the cut name, in the colours
// and the font the name was drawn in.
void CFolderTreeCtrl::DrawEllipsis(HDC dc, const RowNote& note, const RECT& row) const
{
    HGDIOBJ font = note.bold && m_boldFont ? m_boldFont.get() : static_cast<HGDIOBJ>(m_noteFont);
    if (font)
        SelectObject(dc, font);
    constexpr wchar_t kEllipsis[] = L"\u2026";
    SIZE extent{};
    GetTextExtentPoint32W(dc, kEllipsis, 1, &extent);
    const LONG margin = GetSystemMetrics(SM_CXEDGE);
    RECT cell{m_columns.folderRight - extent.cx - 2 * margin, row.top, m_columns.folderRight, row.bottom};
    RECT label;
    if (GetItemRect(note.item, &label, true)) {
        cell.top = label.top;
        cell.bottom = label.bottom;
    }
    SetBkColor(dc, note.backColour);
    SetTextColor(dc, note.textColour);
    ExtTextOutW(dc, cell.left + margin, cell.top + (cell.bottom - cell.top - extent.cy) / 2, ETO_OPAQUE, &cell,
                kEllipsis, 1, nullptr);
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
    if (const std::optional<DriveSpace> space = Items().SpaceOf(tip->hItem)) {
        text += L"\n";
        text += DriveSpaceText(space->freeBytes, space->totalBytes).GetString();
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
