#pragma once

#include <windows.h>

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

struct FindHandleTraits {
    using pointer = HANDLE;
    static pointer Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(pointer value) { FindClose(value); }
};

struct KernelHandleTraits {
    using pointer = HANDLE;
    static pointer Invalid() { return nullptr; }
    static void Close(pointer value) { CloseHandle(value); }
};

// CreateFileW's handles, whose failure is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using pointer = HANDLE;
    static pointer Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(pointer value) { CloseHandle(value); }
};

using UniqueFindHandle = UniqueHandle<FindHandleTraits>;
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
// Threads, events, files and other handles that CloseHandle releases.
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
