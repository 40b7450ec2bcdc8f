#include "framework/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(BYTE channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF colour)
{
    return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
           0.0722 * Linear(GetBValue(colour));
}

BYTE Mix(BYTE from, BYTE to, int step, int steps)
{
    return static_cast<BYTE>(from + (to - from) * step / steps);
}

} // namespace

double ContrastRatio(COLORREF first, COLORREF second)
{
    const double a = Luminance(first), b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

COLORREF LegibleColour(COLORREF wanted, COLORREF background, COLORREF toward, double ratio)
{
    // Small steps: the first that is legible is the nearest to the wanted
    // colour, so a scheme's grey stays as grey as it can.
    constexpr int kSteps = 64;
    for (int step = 0; step <= kSteps; ++step) {
        const COLORREF mixed = RGB(Mix(GetRValue(wanted), GetRValue(toward), step, kSteps),
                                   Mix(GetGValue(wanted), GetGValue(toward), step, kSteps),
                                   Mix(GetBValue(wanted), GetBValue(toward), step, kSteps));
        if (ContrastRatio(mixed, background) >= ratio)
            return mixed;
    }
    return toward;
}
