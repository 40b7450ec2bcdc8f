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

template <class T, void (T::*Handler)(UINT, UINT, UINT)>
LRESULT InvokeKey(CWnd& target, WPARAM wParam, LPARAM lParam)
{
    (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    return 0;
}

template <class T, void (T::*Handler)(HWND, POINT)>
LRESULT InvokeContextMenu(CWnd& target, WPARAM wParam, LPARAM lParam)
{
    (static_cast<T&>(target).*Handler)(reinterpret_cast<HWND>(wParam),
                                       POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    return 0;
}

template <class T, void (T::*Handler)(NMHDR*, LRESULT*)>
LRESULT InvokeNotify(CWnd& target, WPARAM, LPARAM lParam)
{
    LRESULT result = 0;
    (static_cast<T&>(target).*Handler)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

template <class T, LRESULT (T::*Handler)(WPARAM, LPARAM)>
LRESULT InvokeMessage(CWnd& target, WPARAM wParam, LPARAM lParam)
{
    return (static_cast<T&>(target).*Handler)(wParam, lParam);
}

template <class T, void (T::*Handler)()>
LRESULT InvokePlain(CWnd& target, WPARAM, LPARAM)
{
    (static_cast<T&>(target).*Handler)();
    return 0;
}

template <class T, void (T::*Handler)(UINT)>
LRESULT InvokeCommandId(CWnd& target, WPARAM wParam, LPARAM)
{
    (static_cast<T&>(target).*Handler)(LOWORD(wParam));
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
#define ON_WM_LBUTTONDBLCLK(T, handler) \
    MessageMapEntry{WM_LBUTTONDBLCLK, 0, &message_map::InvokeMouse<T, &T::handler>}
#define ON_WM_KEYDOWN(T, handler) MessageMapEntry{WM_KEYDOWN, 0, &message_map::InvokeKey<T, &T::handler>}
#define ON_WM_SYSKEYDOWN(T, handler) MessageMapEntry{WM_SYSKEYDOWN, 0, &message_map::InvokeKey<T, &T::handler>}
#define ON_WM_SYSKEYUP(T, handler) MessageMapEntry{WM_SYSKEYUP, 0, &message_map::InvokeKey<T, &T::handler>}
#define ON_WM_KEYUP(T, handler) MessageMapEntry{WM_KEYUP, 0, &message_map::InvokeKey<T, &T::handler>}
#define ON_MESSAGE(message, T, handler) MessageMapEntry{message, 0, &message_map::InvokeMessage<T, &T::handler>}
#define ON_WM_CHAR(T, handler) MessageMapEntry{WM_CHAR, 0, &message_map::InvokeKey<T, &T::handler>}
#define ON_WM_CONTEXTMENU(T, handler) \
    MessageMapEntry{WM_CONTEXTMENU, 0, &message_map::InvokeContextMenu<T, &T::handler>}
// A notification the control sent its parent, handed back by the parent.
#define ON_NOTIFY_REFLECT(code, T, handler) \
    MessageMapEntry{WM_REFLECTED_NOTIFY, static_cast<UINT>(code), &message_map::InvokeNotify<T, &T::handler>}
#define ON_COMMAND(id, T, handler) MessageMapEntry{WM_COMMAND, id, &message_map::InvokePlain<T, &T::handler>}
// One handler for several commands, told which one it is.
#define ON_COMMAND_ID(id, T, handler) MessageMapEntry{WM_COMMAND, id, &message_map::InvokeCommandId<T, &T::handler>}
// A message whose parameters the handler does not need.
#define ON_MESSAGE_PLAIN(message, T, handler) MessageMapEntry{message, 0, &message_map::InvokePlain<T, &T::handler>}
#define ON_WM_PAINT(T, handler) MessageMapEntry{WM_PAINT, 0, &message_map::InvokePlain<T, &T::handler>}
#define ON_WM_TIMER(T, handler) MessageMapEntry{WM_TIMER, 0, &message_map::InvokeTimer<T, &T::handler>}
#define ON_WM_SYSCOMMAND(T, handler) MessageMapEntry{WM_SYSCOMMAND, 0, &message_map::InvokeSysCommand<T, &T::handler>}
#define ON_WM_QUERYDRAGICON(T, handler) \
    MessageMapEntry{WM_QUERYDRAGICON, 0, &message_map::InvokeQueryDragIcon<T, &T::handler>}
