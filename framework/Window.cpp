#include "framework/Window.h"

#include <commctrl.h>

#include <vector>

namespace {
constexpr UINT_PTR kSubclassId = 1;
}

CWnd::~CWnd()
{
    UnsubclassWindow();
}

const MessageMap* CWnd::GetMessageMap() const
{
    static const MessageMap map{nullptr, {}};
    return &map;
}

bool CWnd::SubclassWindow(HWND window)
{
    if (m_hWnd || !window)
        return false;
    if (!SetWindowSubclass(window, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    m_hWnd = window;
    m_subclassed = true;
    return true;
}

void CWnd::UnsubclassWindow()
{
    if (m_subclassed && IsWindow(m_hWnd))
        RemoveWindowSubclass(m_hWnd, &CWnd::SubclassProc, kSubclassId);
    m_subclassed = false;
    m_hWnd = nullptr;
}

CString CWnd::GetWindowText() const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return CString(buffer.data(), copied);
}

bool CWnd::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.message != message)
                continue;
            if (message == WM_COMMAND && entry.commandId != LOWORD(wParam))
                continue;
            if (message == WM_REFLECTED_NOTIFY && entry.commandId != reinterpret_cast<const NMHDR*>(lParam)->code)
                continue;
            result = entry.invoke(*this, wParam, lParam);
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto* object = reinterpret_cast<CWnd*>(self);
    if (message == WM_NCDESTROY) {
        // The window goes before its object: forget it, so the object's
        // destructor touches no dead window.
        RemoveWindowSubclass(window, &CWnd::SubclassProc, kSubclassId);
        object->m_subclassed = false;
        object->m_hWnd = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // Handlers may send messages to their own window: each keeps its own.
    Message outer = object->m_current;
    object->m_current = Message{message, wParam, lParam};
    LRESULT result = 0;
    bool handled = object->DispatchToMap(message, wParam, lParam, result);
    object->m_current = outer;
    if (handled)
        return result;
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefSubclassProc(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

bool CWnd::ReflectNotify(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    DWORD_PTR self = 0;
    if (!header || !GetWindowSubclass(header->hwndFrom, &CWnd::SubclassProc, kSubclassId, &self) || !self)
        return false;
    return reinterpret_cast<CWnd*>(self)->DispatchToMap(WM_REFLECTED_NOTIFY, wParam, lParam, result);
}
