/*
 * Runs a table of path spellings through the four path readers, then checks the three builders
 * that turn a drive letter back into a path.
 */
#include "framework/PathForms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each form of a path against each question asked of it, so that every
// place that reads a drive letter reads it the same way.
TEST(PathForms, ReadEachFormOfAPathAlike)
{
    struct Case {
        const wchar_t* path;
        // Upper case even for k:\docs; 0 where no letter followed by a colon and backslash opens
        // the path, so K:/Docs gives 0 though it is full.
        wchar_t letter;
        bool driveRoot;
        bool full;
        const wchar_t* withoutPrefix;
    };
    const Case cases[] = {
        {L"K:\\Docs\\", L'K', false, true, L"K:\\Docs\\"},
        {L"k:\\docs", L'K', false, true, L"k:\\docs"},
        {L"K:\\", L'K', true, true, L"K:\\"},
        {L"z:", 0, true, false, L"z:"},
        {L"K:Docs", 0, false, false, L"K:Docs"},
        {L"K:/Docs", 0, false, true, L"K:/Docs"},
        {L"1:\\Docs", 0, false, false, L"1:\\Docs"},
        {L"\\\\server\\share\\", 0, false, true, L"\\\\server\\share\\"},
        {L"\\\\?\\K:\\Docs\\", 0, false, true, L"K:\\Docs\\"},
        {L"\\\\?\\UNC\\server\\share\\", 0, false, true, L"\\\\?\\UNC\\server\\share\\"},
        {L"Docs\\", 0, false, false, L"Docs\\"},
        {L"", 0, false, false, L""},
    };
    for (const Case& test : cases) {
        // Names the failing row, since all rows share the expectations below.
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.path)));
        EXPECT_EQ(DriveLetterOf(test.path), test.letter);
        EXPECT_EQ(IsDriveRoot(test.path), test.driveRoot);
        EXPECT_EQ(IsFullPath(test.path), test.full);
        EXPECT_EQ(std::wstring(WithoutExtendedPrefix(test.path)), test.withoutPrefix);
    }
    EXPECT_EQ(DriveRoot(L'K'), L"K:\\");
    EXPECT_EQ(DriveName(L'K'), L"K:");
    EXPECT_EQ(VolumeDevicePath(L'K'), L"\\\\.\\K:");
}

} // namespace
