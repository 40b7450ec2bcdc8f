#include "framework/LibrarySearch.h"
#include "framework/WinApp.h"

// The command line is ignored. The application runs its window inside
// InitInstance; there is never a message loop of the application's own.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LoadLibrariesFromSystemOnly();
    if (CWinApp* app = AfxGetApp())
        app->InitInstance();
    return 0;
}
