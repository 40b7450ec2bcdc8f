#include "framework/VisibleText.h"

namespace {

bool NeedsEscape(wchar_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
           (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
}

} // namespace

CString VisibleText(const wchar_t* text)
{
    CString shown;
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    for (const wchar_t* character = text; *character; ++character) {
        if (!NeedsEscape(*character)) {
            shown += *character;
            continue;
        }
        shown += L"<U+";
        for (int shift = 12; shift >= 0; shift -= 4)
            shown += kHex[(*character >> shift) & 0xF];
        shown += L'>';
    }
    return shown;
}
