#include "size/watch/RenameTrail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string Text(const std::optional<std::wstring>& path)
{
    return path ? testing::PrintToString(*path) : "none";
}

// A path's name now, through renames one after the other, of a folder and
// of one below it, with a name that only begins as a renamed one does.
TEST(RenameTrail, APathTakesEveryRenameOfItsFoldersInTurn)
{
    RenameTrail trail;
    trail.Renamed(L"K:\\Ren\\in", L"K:\\Ren\\in1");
    trail.Renamed(L"K:\\Ren\\in1", L"K:\\Ren\\in2");
    trail.Renamed(L"K:\\Ren\\in2\\deep", L"K:\\Ren\\in2\\deeper");
    struct Case {
        const wchar_t* path;
        std::optional<std::wstring> now;
    };
    const Case cases[] = {
        {L"K:\\Ren\\in\\deep\\w.bin", L"K:\\Ren\\in2\\deeper\\w.bin"},
        {L"k:\\ren\\IN\\x.bin", L"K:\\Ren\\in2\\x.bin"},
        {L"K:\\Ren\\in1\\deep", L"K:\\Ren\\in2\\deep"},
        {L"K:\\Ren\\in2\\deeper\\w.bin", std::nullopt},
        {L"K:\\Ren\\inner\\x.bin", std::nullopt},
        {L"K:\\Ren\\in", std::nullopt},
        {L"K:\\Other\\in\\x.bin", std::nullopt},
    };
    for (const Case& test : cases) {
        const std::optional<std::wstring> now = trail.NameNow(test.path);
        EXPECT_EQ(now, test.now) << testing::PrintToString(std::wstring(test.path)) << " gave " << Text(now);
    }
}

// A move told in two halves pairs them, in either order, only while the
// first still waits; the first half waiting is the one taken.
TEST(RenameTrail, TheTwoHalvesOfAMovePairWhileTheFirstWaits)
{
    {
        RenameTrail trail;
        trail.MovedAway(L"K:\\A\\m", 1000);
        trail.MovedIn(L"K:\\B\\m", 1500);
        EXPECT_EQ(trail.NameNow(L"K:\\A\\m\\f.bin"), std::optional<std::wstring>(L"K:\\B\\m\\f.bin"));
    }
    {
        RenameTrail trail;
        trail.MovedIn(L"K:\\B\\m", 1000);
        trail.MovedAway(L"K:\\A\\m", 1100);
        EXPECT_EQ(trail.NameNow(L"K:\\A\\m\\f.bin"), std::optional<std::wstring>(L"K:\\B\\m\\f.bin"));
    }
    {
        RenameTrail trail;
        trail.MovedAway(L"K:\\A\\m", 1000);
        trail.MovedIn(L"K:\\B\\m", 9000);
        EXPECT_EQ(trail.NameNow(L"K:\\A\\m\\f.bin"), std::nullopt) << "a half paired after it had stopped waiting";
        trail.MovedAway(L"K:\\A\\n", 9500);
        EXPECT_EQ(trail.NameNow(L"K:\\A\\n\\f.bin"), std::optional<std::wstring>(L"K:\\B\\m\\f.bin"));
    }
}

} // namespace
