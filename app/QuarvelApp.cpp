#include "app/QuarvelApp.h"

#include "app/QuarvelDlg.h"
#include "framework/ComApartment.h"

#include <commctrl.h>
#include <shellapi.h>

std::vector<CString> CommandLineArguments(const wchar_t* commandLine)
{
    std::vector<CString> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine, &count);
    if (!words)
        return arguments;
    for (int index = 1; index < count; ++index)
        arguments.emplace_back(words[index]);
    LocalFree(words);
    return arguments;
}

BOOL CquarvelApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    // A drive without a medium fails quietly instead of asking for a disk.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The shell's folder windows need the UI thread in an apartment.
    ComApartment apartment;

    CquarvelDlg dialog;
    dialog.SetStartFolders(CommandLineArguments(GetCommandLineW()));
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // The dialog object goes here: its tree waits for the size worker to stop.
    return FALSE;
}
