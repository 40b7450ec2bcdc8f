#include "status/FormatSize.h"

#include <cmath>
#include <string>

// The count is taken as a double first, as an unsigned number, so that the
// figure is the one a printf of total / unit would show, but rounding is done
// here: C runtimes disagree on exact ties (msvcrt rounds half up, mingw's own
// printf half to even). Dividing a double by a power of two is exact, and so
// is every step below, so the tie test sees the true value.
CString FormatSize(uint64_t total)
{
    if (total == 0)
        return CString();

    int shift = 10;
    const wchar_t* unit = L"KB";
    if (total >= (uint64_t{1} << 30)) {
        shift = 30;
        unit = L"GB";
    } else if (total >= (uint64_t{1} << 20)) {
        shift = 20;
        unit = L"MB";
    }

    const double bytes = static_cast<double>(total);
    const double unitBytes = std::ldexp(1.0, shift);
    const double whole = std::floor(bytes / unitBytes);
    const double remainder = bytes - whole * unitBytes; // below 2^30, exact
    const double hundredths = std::floor((remainder * 100 + unitBytes / 2) / unitBytes);

    const uint64_t scaled = static_cast<uint64_t>(whole) * 100 + static_cast<uint64_t>(hundredths);
    const unsigned cents = static_cast<unsigned>(scaled % 100);
    std::wstring text = std::to_wstring(scaled / 100);
    text += L'.';
    text += static_cast<wchar_t>(L'0' + cents / 10);
    text += static_cast<wchar_t>(L'0' + cents % 10);
    text += L' ';
    text += unit;
    return CString(text.c_str());
}
