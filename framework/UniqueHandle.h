#pragma once

#ifdef _WIN32
#include <windows.h>

#include <commctrl.h>
#else
#include <cstdlib>
#endif

#include <cstdint>
#include <utility>

// Move-only owner of one handle, closed exactly once. Each kind names its
// invalid value, since Win32 uses null for some handles and
// INVALID_HANDLE_VALUE for others.
template <typename Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::pointer;

    UniqueHandle() = default;
    explicit UniqueHandle(pointer value) : m_value(value) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    pointer get() const { return m_value; }
    bool is_valid() const { return m_value != Traits::Invalid(); }
    explicit operator bool() const { return is_valid(); }

    void reset(pointer value = Traits::Invalid())
    {
        if (is_valid())
            Traits::Close(m_value);
        m_value = value;
    }

    pointer release() { return std::exchange(m_value, Traits::Invalid()); }

private:
    pointer m_value = Traits::Invalid();
};

// The catalogue of the program's owners, one line each: what it holds, the
// value that means none, and what releases it. Nothing else releases a
// handle by hand. A release named here costs a program nothing (no import)
// unless it uses that owner.
#define QUARVEL_HANDLE_OWNER(Name, Type, InvalidValue, Release)                                                   \
    struct Name##Traits {                                                                                         \
        using pointer = Type;                                                                                     \
        static pointer Invalid() { return InvalidValue; }                                                         \
        static void Close(pointer value) { Release; }                                                             \
    };                                                                                                            \
    using Name = UniqueHandle<Name##Traits>

#ifdef _WIN32
// FindFirstFileW's searches.
QUARVEL_HANDLE_OWNER(UniqueFindHandle, HANDLE, INVALID_HANDLE_VALUE, FindClose(value));
// CreateFileW's handles, whose failure is INVALID_HANDLE_VALUE.
QUARVEL_HANDLE_OWNER(UniqueFileHandle, HANDLE, INVALID_HANDLE_VALUE, CloseHandle(value));
// Threads, events, processes and other handles that CloseHandle releases.
QUARVEL_HANDLE_OWNER(UniqueKernelHandle, HANDLE, nullptr, CloseHandle(value));
// Icons the program made itself (those LoadIconW shares are never destroyed).
QUARVEL_HANDLE_OWNER(UniqueIcon, HICON, nullptr, DestroyIcon(value));
QUARVEL_HANDLE_OWNER(UniqueMenu, HMENU, nullptr, DestroyMenu(value));
// Bitmaps, brushes and the other objects DeleteObject releases.
QUARVEL_HANDLE_OWNER(UniqueGdiObject, HGDIOBJ, nullptr, DeleteObject(value));
// A device context made with CreateCompatibleDC.
QUARVEL_HANDLE_OWNER(UniqueMemoryDC, HDC, nullptr, DeleteDC(value));
// The screen's device context, GetDC(nullptr).
QUARVEL_HANDLE_OWNER(UniqueScreenDC, HDC, nullptr, ReleaseDC(nullptr, value));
QUARVEL_HANDLE_OWNER(UniqueImageList, HIMAGELIST, nullptr, ImageList_Destroy(value));
// Registry keys opened or created.
QUARVEL_HANDLE_OWNER(UniqueRegistryKey, HKEY, nullptr, RegCloseKey(value));
// Memory from GlobalAlloc, as the clipboard takes it.
QUARVEL_HANDLE_OWNER(UniqueGlobal, HGLOBAL, nullptr, GlobalFree(value));
// Whole pages from VirtualAlloc, which raw volume reads may land in.
QUARVEL_HANDLE_OWNER(UniquePages, uint8_t*, nullptr, VirtualFree(value, 0, MEM_RELEASE));
#else
// The same pages in the file-table reader's build for Linux (its fuzzer).
QUARVEL_HANDLE_OWNER(UniquePages, uint8_t*, nullptr, std::free(value));
#endif

#undef QUARVEL_HANDLE_OWNER
