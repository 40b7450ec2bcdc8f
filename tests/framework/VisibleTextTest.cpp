/*
 * Compares VisibleText's output with the expected text, where an escaped character appears as its
 * code point in four hex digits.
 */
#include "framework/VisibleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VisibleText, EscapesBidirectionalAndControlCharactersOnly)
{
    // A hex escape takes in all the hex digits that follow it, so a literal is split where the
    // next letter is one, as before the e of exe.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"gpj\x202E" L"exe.", L"gpj<U+202E>exe."},
        {L"a\x2066" L"b\x2069", L"a<U+2066>b<U+2069>"},
        {L"\x202A\x202B\x202C\x202D", L"<U+202A><U+202B><U+202C><U+202D>"},
        {L"tab\tname", L"tab<U+0009>name"},
        {L"next\x0085line", L"next<U+0085>line"},
        {L"\x001F\x007F\x009F", L"<U+001F><U+007F><U+009F>"},
        // Neighbours of the escaped ranges, letters of other scripts and a
        // surrogate pair pass as they are.
        {L" ~\x00A0\x2029\x202F\x2065\x206A", L" ~\x00A0\x2029\x202F\x2065\x206A"},
        {L"\x05D0\x05D1 \xD83D\xDE00 Caf\x00E9", L"\x05D0\x05D1 \xD83D\xDE00 Caf\x00E9"},
        {L"", L""},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(std::wstring(VisibleText(raw).GetString()), std::wstring(shown));
}

} // namespace
