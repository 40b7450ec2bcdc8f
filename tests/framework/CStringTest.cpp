/*
 * Checks that CString compares and copies by content and formats long texts whole, and that
 * FormatBounded reports failure instead of writing past the size it is given.
 */
#include "framework/CString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CString, ComparesExactly)
{
    EXPECT_EQ(CString(L"C:\\Data\\"), CString(L"C:\\Data\\"));
    EXPECT_FALSE(CString(L"C:\\Data\\") == CString(L"c:\\data\\"));
    EXPECT_FALSE(CString(L"C:\\Data\\") == CString(L"C:\\Data"));
    // The explicit length 3 keeps the null and the b, so a comparison that stopped at the first
    // null would find the two equal.
    EXPECT_FALSE(CString(L"a\0b", 3) == CString(L"a"));
    EXPECT_TRUE(CString().IsEmpty());
}

TEST(CString, CopiesAreIndependent)
{
    CString original(L"abc");
    CString copy = original;
    copy += L'd';
    EXPECT_EQ(original, L"abc");
    EXPECT_EQ(copy, L"abcd");
}

TEST(CString, FormatGrowsToFitLongTexts)
{
    std::wstring longName(700, L'x');
    CString text;
    text.Format(L"%d selected folder(s)   %ls", 12, longName.c_str());
    // The 24 characters before the name plus its 700 make 724, and none may be cut.
    EXPECT_EQ(std::wstring(text.GetString()), L"12 selected folder(s)   " + longName);
}

TEST(FormatBounded, FillsWhenItFits)
{
    wchar_t buffer[8];
    ASSERT_TRUE(FormatBounded(buffer, 8, L"%ls*", L"C:\\ab\\"));
    EXPECT_STREQ(buffer, L"C:\\ab\\*");
}

TEST(FormatBounded, RefusesWithoutWritingPastTheEnd)
{
    wchar_t buffer[10];
    // The marks at 8 and 9 lie beyond the size passed below, so a write past it would show.
    std::wmemset(buffer, L'#', 10);
    // 7 characters and the terminator fit in 8; one more does not.
    EXPECT_FALSE(FormatBounded(buffer, 8, L"%ls*", L"C:\\abc\\"));
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(buffer[8], L'#');
    EXPECT_EQ(buffer[9], L'#');
    EXPECT_TRUE(FormatBounded(buffer, 8, L"%ls*", L"C:\\ab\\"));
}

} // namespace
