#include "tree/control/SpaceText.h"


namespace {

// Three significant figures in the largest unit that keeps the figure
// under a thousand (999 GB, 45.3 GB, 1.82 TB).
CString ShortSize(uint64_t bytes)
{
    const wchar_t* const units[] = {L"KB", L"MB", L"GB", L"TB", L"PB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 999.5 && unit + 1 < sizeof units / sizeof *units) {
        value /= 1024;
        ++unit;
    }
    wchar_t text[32];
    const int decimals = value >= 99.95 ? 0 : value >= 9.995 ? 1 : 2;
    FormatBounded(text, sizeof text / sizeof *text, L"%.*f %ls", decimals, value, units[unit]);
    return CString(text);
}

} // namespace

CString DriveSpaceText(uint64_t freeBytes, uint64_t totalBytes)
{
    CString text = ShortSize(freeBytes);
    text += L" free of ";
    text += ShortSize(totalBytes);
    return text;
}
