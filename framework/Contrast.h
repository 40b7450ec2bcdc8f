#pragma once

#include <windows.h>

// The contrast ratio of two colours, as the web's accessibility guidelines
// define it: from 1 (the same) to 21 (black on white).
double ContrastRatio(COLORREF first, COLORREF second);

// The colour nearest to wanted, on the line from it to toward, that stands
// against background at least at ratio: wanted itself when it does; toward
// when nothing nearer does.
COLORREF LegibleColour(COLORREF wanted, COLORREF background, COLORREF toward, double ratio);
