#include "framework/WinApp.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

// The application's command map holds one entry: Help. No help content is
// shipped, so it does nothing.
bool CWinApp::OnCommand(UINT id)
{
    if (id != ID_HELP)
        return false;
    OnHelp();
    return true;
}
