/*
 * Checks how the window's placement is kept in the registry and turned back into a rectangle to
 * open at. The first test works on numbers alone. The others save and load under a test key in
 * HKEY_CURRENT_USER, which the fixture deletes before and after each of them so that no test reads
 * another's values.
 */
#include "app/WindowSettings.h"
#include "tests/support/TestSettingsKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

std::string Text(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Where the window opens: the kept rectangle, made for the DPI it opens
// at; the default one for what can't be used; the kept size at the default
// place for a rectangle no monitor shows.
TEST(WindowSettings, TheWindowOpensWhereItWasLeftUnlessThatCantBe)
{
    const RECT defaultRect{100, 100, 588, 427};
    const SIZE minimum{488, 327};
    auto keptAt = [](RECT rect, UINT dpi) {
        WindowSettings kept;
        kept.rect = rect;
        kept.dpi = dpi;
        return kept;
    };
    struct Case {
        const char* what;
        WindowSettings kept;
        UINT dpi;
        bool onMonitor;
        RECT expected;
    };
    // At twice the DPI the corner stays at 10, 20 and only the 800 by 600 size doubles, giving
    // 1610 and 1220. The last row centres 800 by 600 on the default: left is 100 + (488 - 800) / 2
    // = -56, top is 100 + (327 - 600) / 2 = -36, its half dropped toward zero.
    const Case cases[] = {
        {"nothing kept", WindowSettings{}, 96, true, defaultRect},
        {"kept grown", keptAt({10, 20, 810, 620}, 96), 96, true, {10, 20, 810, 620}},
        {"kept at 96 DPI, opened at 192", keptAt({10, 20, 810, 620}, 96), 192, true, {10, 20, 1610, 1220}},
        {"smaller than the window can be", keptAt({10, 20, 110, 120}, 96), 96, true, defaultRect},
        {"off every monitor: its size, centred where the default is", keptAt({-5000, 20, -4200, 620}, 96), 96, false,
         {-56, -36, 744, 564}},
    };
    for (const Case& test : cases) {
        // The monitor check ignores the rectangle and gives the row's answer, so the result
        // doesn't depend on the machine's screens.
        const RECT opened = WindowRectToOpen(test.kept, test.dpi, minimum, defaultRect,
                                             [&](const RECT&) { return test.onMonitor; });
        EXPECT_TRUE(Same(opened, test.expected)) << test.what << ": " << Text(opened);
    }
}

class KeptSettings : public testing::Test {
protected:
    // Deleting here too covers a run that ended before its TearDown.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str()); }

    const std::wstring kKey = TestSettingsKey();
};

TEST_F(KeptSettings, WhatIsSavedIsReadBack)
{
    WindowSettings saved;
    // The negative left edge has to come back with its sign.
    saved.rect = RECT{-30, 40, 900, 700};
    saved.dpi = 144;
    saved.maximized = true;
    saved.sortBySize = true;
    SaveWindowSettings(saved, kKey.c_str());
    const WindowSettings read = LoadWindowSettings(kKey.c_str());
    // An assertion, since the next line dereferences the optional.
    ASSERT_TRUE(read.rect.has_value());
    EXPECT_TRUE(Same(*read.rect, *saved.rect)) << Text(*read.rect);
    EXPECT_EQ(read.dpi, 144u);
    EXPECT_TRUE(read.maximized);
    EXPECT_TRUE(read.sortBySize);
}

// A value of another type, one out of range or one missing gives no
// rectangle; the other values still count.
TEST_F(KeptSettings, ABadValueReadsAsNotKept)
{
    WindowSettings saved;
    saved.rect = RECT{0, 0, 800, 600};
    saved.dpi = 96;
    saved.sortBySize = true;
    struct Case {
        const wchar_t* name;
        DWORD type;
        DWORD value;
    };
    const Case cases[] = {
        {L"WindowWidth", REG_SZ, 0},
        {L"WindowHeight", REG_DWORD, 0},
        {L"WindowWidth", REG_DWORD, 0x7FFFFFFF},
        {L"WindowDpi", REG_DWORD, 0},
    };
    for (const Case& test : cases) {
        // A full good set is saved each round, so the one value overwritten below is the only bad
        // one.
        SaveWindowSettings(saved, kKey.c_str());
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        if (test.type == REG_SZ) {
            // The text matches the saved width, so only its type can make it refused. The size
            // written includes the terminating null.
            const wchar_t text[] = L"800";
            RegSetValueExW(key, test.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
        } else {
            RegSetValueExW(key, test.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&test.value), sizeof test.value);
        }
        RegCloseKey(key);
        const WindowSettings read = LoadWindowSettings(kKey.c_str());
        EXPECT_FALSE(read.rect.has_value()) << testing::PrintToString(std::wstring(test.name));
        EXPECT_TRUE(read.sortBySize);
    }
    // With the whole key gone the sort reads as off too, though the last round had saved it on.
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
    EXPECT_FALSE(LoadWindowSettings(kKey.c_str()).rect.has_value());
    EXPECT_FALSE(LoadWindowSettings(kKey.c_str()).sortBySize);
}

} // namespace
