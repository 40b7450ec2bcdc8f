#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>

// Owns one popup menu; destroyed with the object or when another is attached.
class CMenu {
public:
    HMENU GetSafeHmenu() const { return m_menu.get(); }
    bool CreatePopupMenu()
    {
        m_menu.reset(::CreatePopupMenu());
        return m_menu.is_valid();
    }
    void DestroyMenu() { m_menu.reset(); }
    bool AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t* text = nullptr) const
    {
        return m_menu && ::AppendMenuW(m_menu.get(), flags, id, text);
    }
    BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner) const
    {
        return m_menu ? ::TrackPopupMenu(m_menu.get(), flags, x, y, 0, owner, nullptr) : FALSE;
    }

private:
    UniqueMenu m_menu;
};
