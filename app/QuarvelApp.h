#pragma once

#include "framework/CString.h"
#include "framework/WinApp.h"

#include <vector>

// The arguments after the program's own name, split and unquoted as Windows
// programs read them: "C:\My Files\" is one argument.
std::vector<CString> CommandLineArguments(const wchar_t* commandLine);

class CquarvelApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
