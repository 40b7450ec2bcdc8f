#include "app/QuarvelApp.h"

#include "app/QuarvelDlg.h"
#include "framework/BackupPrivilege.h"
#include "framework/ComApartment.h"

#include <commctrl.h>

#include <string>

std::vector<CString> CommandLineArguments(const wchar_t* commandLine)
{
    std::vector<CString> arguments;
    if (!commandLine)
        return arguments;
    bool programName = true;
    const wchar_t* next = commandLine;
    while (*next) {
        while (*next == L' ' || *next == L'\t')
            ++next;
        if (!*next)
            break;
        std::wstring word;
        bool quoted = false;
        for (; *next && (quoted || (*next != L' ' && *next != L'\t')); ++next) {
            if (*next == L'"')
                quoted = !quoted;
            else
                word += *next;
        }
        if (!programName && !word.empty())
            arguments.emplace_back(word.c_str());
        programName = false;
    }
    return arguments;
}

BOOL CquarvelApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    // A drive without a medium fails quietly instead of asking for a disk.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // An elevated user's walk enters every folder, as the volume's file
    // table (read for such a user) counts them all.
    EnableBackupPrivilege();
    // The shell's folder windows need the UI thread in an apartment.
    ComApartment apartment;

    CquarvelDlg dialog;
    dialog.SetStartFolders(CommandLineArguments(GetCommandLineW()));
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // The dialog object goes here: its walks and listings are let go and
    // waited for together.
    return FALSE;
}
