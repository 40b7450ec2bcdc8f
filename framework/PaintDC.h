#pragma once

#include "framework/Window.h"

// A paint bracket: BeginPaint at construction, EndPaint at destruction.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* window) : m_window(window->GetSafeHwnd()) { m_hDC = BeginPaint(m_window, &m_paint); }
    ~CPaintDC() { EndPaint(m_window, &m_paint); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_hDC = nullptr;
};
