#include "app/QuarvelApp.h"

#include "app/QuarvelDlg.h"
#include "framework/ComApartment.h"

#include <commctrl.h>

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
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // The dialog object goes here: its tree waits for the size worker to stop.
    return FALSE;
}
