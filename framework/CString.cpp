#include "CString.h"

#include <cwchar>
#include <vector>

CString::CString(const wchar_t* text) : m_text(text ? text : L"") {}

CString::CString(const wchar_t* text, int length) : m_text(text, static_cast<size_t>(length)) {}

CString::CString(wchar_t ch, int repeat) : m_text(static_cast<size_t>(repeat), ch) {}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_text += ch;
    return *this;
}

void CString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args)
{
    // Runtimes differ on a buffer that is too small (-1, or the length that
    // was needed): anything but a count below the size means grow and retry.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        int written = _vsnwprintf(buffer.data(), buffer.size(), format, attempt);
        va_end(attempt);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) {
            m_text.assign(buffer.data(), static_cast<size_t>(written));
            break;
        }
        if (buffer.size() >= (1u << 24)) {
            m_text.clear();
            break;
        }
        buffer.resize(buffer.size() * 4);
    }
}

bool CString::LoadString(UINT id)
{
    m_text.clear();
    // String tables are stored in blocks of 16: block id/16 + 1, each entry a
    // length-prefixed UTF-16 run. Reading them directly needs only kernel32.
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), MAKEINTRESOURCEW(6));
    if (!block)
        return false;
    HGLOBAL loaded = LoadResource(module, block);
    const auto* data = static_cast<const WORD*>(loaded ? LockResource(loaded) : nullptr);
    if (!data)
        return false;
    const WORD* end = data + SizeofResource(module, block) / sizeof(WORD);
    for (UINT index = 0; index < id % 16; ++index) {
        if (data >= end)
            return false;
        data += 1 + *data;
    }
    if (data >= end || data + 1 + *data > end)
        return false;
    m_text.assign(reinterpret_cast<const wchar_t*>(data + 1), *data);
    return !m_text.empty();
}

bool FormatBounded(wchar_t* buffer, size_t capacity, const wchar_t* format, ...)
{
    if (capacity == 0)
        return false;
    va_list args;
    va_start(args, format);
    int written = _vsnwprintf(buffer, capacity, format, args);
    va_end(args);
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}
