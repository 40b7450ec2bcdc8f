#pragma once

#include "framework/CString.h"
#include "framework/MessageMap.h"

#include <windows.h>

// A window that the object does not own: the dialog that holds a control
// destroys it. Once attached (SubclassWindow), the window's messages reach
// the object's message map first and its default handling after.
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Routes the window's messages through this object until the window goes.
    bool SubclassWindow(HWND window);
    void UnsubclassWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    void SetFocus() const { ::SetFocus(m_hWnd); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }
    CString GetWindowText() const;
    void Invalidate(bool erase = true) const { ::InvalidateRect(m_hWnd, nullptr, erase); }

    virtual const MessageMap* GetMessageMap() const;

protected:
    // Looks the message up in the maps from this class down to CWnd; true and
    // the handler's result when a row matched.
    bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    bool m_subclassed = false;
};
