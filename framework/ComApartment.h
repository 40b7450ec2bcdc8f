#pragma once

#include <objbase.h>

// The calling thread's membership of a single-threaded COM apartment, which
// the shell needs before it opens a folder, for as long as the object lives.
class ComApartment {
public:
    ComApartment() : m_joined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment()
    {
        if (m_joined)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool Joined() const { return m_joined; }

private:
    bool m_joined;
};
