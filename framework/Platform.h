#pragma once

// Whether the program runs under Wine rather than Windows: for the few
// places where Wine needs a step Windows does not (its folder watches
// follow only folders opened after they began).
bool RunsUnderWine();
