#pragma once

#include "framework/CString.h"
#include "framework/WinApp.h"

#include <vector>

// The arguments after the program's own name. Blanks split them and double
// quotes only group: a backslash is always itself, since a path cannot hold
// a double quote. So "C:\" "D:\", as Explorer's Send to passes two drives,
// are two arguments, where the C runtime's rules would read the backslash
// before each closing quote as an escape. Empty arguments are left out.
std::vector<CString> CommandLineArguments(const wchar_t* commandLine);

class CquarvelApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
