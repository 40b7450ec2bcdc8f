#include "tree/control/TreeImages.h"

#include "framework/Dpi.h"
#include "framework/UniqueHandle.h"

#include <algorithm>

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

TreeMetrics TreeMetricsForDpi(UINT dpi)
{
    TreeMetrics metrics;
    metrics.iconSize = SystemMetricForDpi(SM_CXSMICON, dpi);
    metrics.checkBoxSize = ScaleForDpi(13, dpi);
    metrics.minRowHeight = std::max(metrics.iconSize, metrics.checkBoxSize + ScaleForDpi(3, dpi));
    // The control rounds an odd row height down to even.
    metrics.minRowHeight += metrics.minRowHeight % 2;
    metrics.indent = metrics.checkBoxSize + ScaleForDpi(6, dpi);
    return metrics;
}

bool TreeImages::Build(UINT dpi, bool withCheckBoxes)
{
    m_metrics = TreeMetricsForDpi(dpi);
    m_dpi = dpi;
    const int size = m_metrics.iconSize;
    if (!m_icons.Create(size, size, ILC_COLOR32 | ILC_MASK, 0, static_cast<int>(std::size(kTreeIcons))))
        return false;
    HINSTANCE module = GetModuleHandleW(nullptr);
    for (const TreeIcon& entry : kTreeIcons) {
        // The frame drawn for this size, not one scaled from another.
        UniqueIcon icon(static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(entry.resourceId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
        if (!icon)
            icon = MakePlaceholderIcon();
        m_icons.ReplaceIcon(-1, icon.get()); // the list keeps its own copy
    }
    return !withCheckBoxes || BuildCheckBoxes();
}

// Blank, unticked and ticked, as the control's state images 0, 1 and 2.
bool TreeImages::BuildCheckBoxes()
{
    const int size = m_metrics.checkBoxSize;
    if (!m_checkBoxes.Create(size, size, ILC_COLOR32 | ILC_MASK, 3, 0))
        return false;
    UniqueGdiObject strip;
    UniqueMemoryDC dc;
    {
        const UniqueScreenDC screen(GetDC(nullptr));
        strip.reset(CreateCompatibleBitmap(screen.get(), size * 3, size));
        dc.reset(CreateCompatibleDC(screen.get()));
    }
    if (!strip || !dc)
        return false;
    // The key color, never drawn by a check box, stands for transparent.
    constexpr COLORREF kKey = RGB(255, 0, 255);
    HGDIOBJ previous = SelectObject(dc.get(), strip.get());
    RECT all{0, 0, size * 3, size};
    const UniqueGdiObject key(CreateSolidBrush(kKey));
    FillRect(dc.get(), &all, static_cast<HBRUSH>(key.get()));
    RECT unticked{size, 0, size * 2, size};
    DrawFrameControl(dc.get(), &unticked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
    RECT ticked{size * 2, 0, size * 3, size};
    DrawFrameControl(dc.get(), &ticked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED);
    SelectObject(dc.get(), previous);
    return m_checkBoxes.AddMasked(static_cast<HBITMAP>(strip.get()), kKey) == 0;
}
