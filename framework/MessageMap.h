#pragma once

#include <windows.h>

#include <span>

class CWnd;

// One row of a message map: a message (and for WM_COMMAND the command id)
// and the typed handler it goes to, through an adapter that unpacks the
// message's parameters.
struct MessageMapEntry {
    UINT message;
    UINT commandId;
    LRESULT (*invoke)(CWnd& target, WPARAM wParam, LPARAM lParam);
};

// A class's own rows and the map of its base class, searched after them.
struct MessageMap {
    const MessageMap* base;
    std::span<const MessageMapEntry> entries;
};

namespace message_map {

template <class T, void (T::*Handler)(UINT, POINT)>
LRESULT InvokeMouse(CWnd& target, WPARAM wParam, LPARAM lParam)
{
    (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    return 0;
}

template <class T, void (T::*Handler)()>
LRESULT InvokePlain(CWnd& target, WPARAM, LPARAM)
{
    (static_cast<T&>(target).*Handler)();
    return 0;
}

template <class T, void (T::*Handler)(UINT_PTR)>
LRESULT InvokeTimer(CWnd& target, WPARAM wParam, LPARAM)
{
    (static_cast<T&>(target).*Handler)(static_cast<UINT_PTR>(wParam));
    return 0;
}

template <class T, void (T::*Handler)(UINT, LPARAM)>
LRESULT InvokeSysCommand(CWnd& target, WPARAM wParam, LPARAM lParam)
{
    (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), lParam);
    return 0;
}

template <class T, HCURSOR (T::*Handler)()>
LRESULT InvokeQueryDragIcon(CWnd& target, WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>((static_cast<T&>(target).*Handler)());
}

} // namespace message_map

#define ON_WM_LBUTTONDOWN(T, handler) MessageMapEntry{WM_LBUTTONDOWN, 0, &message_map::InvokeMouse<T, &T::handler>}
#define ON_WM_RBUTTONDOWN(T, handler) MessageMapEntry{WM_RBUTTONDOWN, 0, &message_map::InvokeMouse<T, &T::handler>}
#define ON_COMMAND(id, T, handler) MessageMapEntry{WM_COMMAND, id, &message_map::InvokePlain<T, &T::handler>}
#define ON_WM_PAINT(T, handler) MessageMapEntry{WM_PAINT, 0, &message_map::InvokePlain<T, &T::handler>}
#define ON_WM_TIMER(T, handler) MessageMapEntry{WM_TIMER, 0, &message_map::InvokeTimer<T, &T::handler>}
#define ON_WM_SYSCOMMAND(T, handler) MessageMapEntry{WM_SYSCOMMAND, 0, &message_map::InvokeSysCommand<T, &T::handler>}
#define ON_WM_QUERYDRAGICON(T, handler) \
    MessageMapEntry{WM_QUERYDRAGICON, 0, &message_map::InvokeQueryDragIcon<T, &T::handler>}
