/* Keeps a prefix's desktop alive for a whole test run. Wine starts the
   desktop's process (explorer.exe /desktop) from the first program that
   needs a window, with that program's standard output, and ends it a moment
   after the last such program has gone. Started from a test, it would hold
   that test's output pipe open, and CTest would wait for the pipe until
   every test of the prefix had ended. Started here first, with no output,
   the desktop is this program's and outlives every test; the harness ends
   it with the prefix's server. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    if (!GetDesktopWindow())
        return 1;
    for (;;)
        Sleep(INFINITE);
}
