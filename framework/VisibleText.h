#pragma once

#include "framework/CString.h"

// Text from the disk (a name, a label, a path) as it is shown to the user:
// each bidirectional control (U+202A-U+202E, U+2066-U+2069) and each C0 or
// C1 control character becomes a visible escape such as "<U+202E>", so that
// a name cannot disguise itself ("gpj.exe" read backwards as "exe.jpg") or
// break a line. For display only: paths keep the names as they are.
CString VisibleText(const wchar_t* text);
