#pragma once

#include "framework/Window.h"

// The platform's standard Help command.
constexpr UINT ID_HELP = 0xE146;

// The one application object: constructed before the entry point runs, which
// calls InitInstance; when that returns false the process ends.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // A command no window handled; true when the application's map had it.
    bool OnCommand(UINT id);
    void OnHelp() {}

    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
