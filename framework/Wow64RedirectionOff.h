#pragma once

#include <windows.h>

// While it lives, the calling thread's file calls under %windir%\System32
// reach System32 itself: a 32-bit program on 64-bit Windows is otherwise
// quietly sent to SysWOW64, and would list and count another folder than
// the one the user chose. Keep the scope to file listings and opens: while
// it is off, the thread may fail to load a library (a shell call, a COM
// object), so nothing of that kind may run inside it. Scopes nest. On a
// system without WOW64 it does nothing.
class Wow64RedirectionOff {
public:
    Wow64RedirectionOff() : m_off(Wow64DisableWow64FsRedirection(&m_previous) != FALSE) {}
    ~Wow64RedirectionOff()
    {
        if (m_off)
            Wow64RevertWow64FsRedirection(m_previous);
    }
    Wow64RedirectionOff(const Wow64RedirectionOff&) = delete;
    Wow64RedirectionOff& operator=(const Wow64RedirectionOff&) = delete;

private:
    PVOID m_previous = nullptr;
    bool m_off;
};
