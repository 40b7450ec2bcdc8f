#pragma once

#include <windows.h>

#include <compare>
#include <cstdarg>
#include <string>

// A wide (UTF-16) string with value semantics. Comparison is exact: same
// length, same code units, letter case counts.
class CString {
public:
    CString() = default;
    CString(const wchar_t* text);
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    wchar_t GetAt(int index) const { return m_text[static_cast<size_t>(index)]; }
    wchar_t operator[](int index) const { return GetAt(index); }

    void Empty() { m_text.clear(); }
    CString& operator+=(const CString& other);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    friend CString operator+(CString left, const CString& right) { return left += right; }

    // Formats with the system C runtime's wide printf (msvcrt, where %s in a
    // wide format is a wide string, as the program's resource formats expect)
    // into a buffer grown until the result fits: never cut, never overrun.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    // The text of a string resource of this module; empty when none holds the id.
    bool LoadString(UINT id);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == b; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_text <=> b.m_text; }

private:
    std::wstring m_text;
};

// Formats into a caller's fixed buffer. Returns false, leaving the buffer
// empty, when the text would not fit: a cut path could name another folder.
bool FormatBounded(wchar_t* buffer, size_t capacity, const wchar_t* format, ...);
