/*
 * Fills a block of movable global memory before it opens the clipboard, so a failed allocation or
 * lock leaves the clipboard's contents untouched.
 */
#include "framework/Clipboard.h"

#include "framework/UniqueHandle.h"

#include <cstring>

namespace {

// The clipboard open for as long as it lives.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope()
    {
        if (m_open)
            CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

} // namespace

bool CopyTextToClipboard(HWND owner, const std::wstring& text)
{
    // The terminating null is copied too, as CF_UNICODETEXT requires: "abc" takes (3 + 1) * 2 = 8
    // bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory)
        return false;
    void* data = GlobalLock(memory.get());
    if (!data)
        return false;
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(memory.get());
    const OpenClipboardScope clipboard(owner);
    // Emptying comes first because it also makes owner the clipboard's owner; after a failure here
    // memory still frees the block.
    if (!clipboard.IsOpen() || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory.get()))
        return false;
    // The clipboard owns it now.
    memory.release();
    return true;
}
