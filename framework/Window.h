#pragma once

#include "framework/CString.h"
#include "framework/MessageMap.h"

#include <windows.h>

// A window that the object does not own: the dialog that holds a control
// destroys it. Once attached (SubclassWindow), the window's messages reach
// the object's message map first and its default handling after.
// The id under which a control's own message map receives the notifications
// it sends to its parent: a parent that reflects them hands them back to the
// control that sent them, so the control keeps its behaviour to itself.
constexpr UINT WM_REFLECTED_NOTIFY = 0x2000 + WM_NOTIFY;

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
    void UpdateWindow() const { ::UpdateWindow(m_hWnd); }

    virtual const MessageMap* GetMessageMap() const;

    // For a parent's WM_NOTIFY: offers the notification to the map of the
    // object attached to the control that sent it. True, with the handler's
    // result, when a row took it.
    static bool ReflectNotify(WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    // From a handler: the window's own handling of the message being handled.
    LRESULT Default();

    // Looks the message up in the maps from this class down to CWnd; true and
    // the handler's result when a row matched.
    bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Called once the window's messages reach this object.
    virtual void OnSubclassed() {}

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    struct Message {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    bool m_subclassed = false;
    Message m_current;
};
