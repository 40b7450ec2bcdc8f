#include "framework/FolderAccess.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A full path of exactly this many characters, a final backslash included
// when asked for.
std::wstring PathOfLength(size_t length, bool finalBackslash)
{
    std::wstring path = L"C:\\";
    path += std::wstring(length - path.size() - (finalBackslash ? 1 : 0), L'x');
    if (finalBackslash)
        path += L'\\';
    return path;
}

struct LimitCase {
    size_t length;
    bool finalBackslash;
    bool fits;
};

// MAX_PATH - 1 characters with the final backslash, MAX_PATH - 2 without it.
TEST(FitsCurrentDirectoryLimit, AtTheBoundaryOfTheWindowsRule)
{
    const LimitCase cases[] = {
        {258, true, true},  {259, true, true},  {260, true, false},
        {257, false, true}, {258, false, true}, {259, false, false},
        {4, false, true},   {1000, true, false},
    };
    for (const LimitCase& test : cases) {
        std::wstring path = PathOfLength(test.length, test.finalBackslash);
        ASSERT_EQ(path.size(), test.length);
        EXPECT_EQ(FitsCurrentDirectoryLimit(path), test.fits) << test.length << (test.finalBackslash ? " with" : " without")
                                                             << " the final backslash";
    }
}

// Real folders whose paths, with their final backslash, are one character
// under, at and over the limit.
TEST(CanOpenAsCurrentDirectory, AppliesTheLengthRuleToRealFolders)
{
    TempTree tree;
    const std::wstring cwd = CurrentDirectory();
    struct Folder {
        size_t length;
        bool enters;
    };
    for (Folder folder : {Folder{258, true}, Folder{259, true}, Folder{260, false}}) {
        std::wstring name(folder.length - tree.Root().size() - 1, static_cast<wchar_t>(L'a' + folder.length - 258));
        tree.Folder(name);
        std::wstring path = tree.Path(name);
        ASSERT_EQ(path.size() + 1, folder.length);
        EXPECT_EQ(CanOpenAsCurrentDirectory(path.c_str()), folder.enters) << folder.length;
        EXPECT_EQ(CanOpenAsCurrentDirectory((path + L"\\").c_str()), folder.enters) << folder.length;
    }
    EXPECT_EQ(CurrentDirectory(), cwd);
}

TEST(CanOpenAsCurrentDirectory, OnlyAFolderThatExistsPasses)
{
    TempTree tree;
    tree.Folder(L"folder");
    tree.File(L"file.bin", 5);
    const std::wstring cwd = CurrentDirectory();
    EXPECT_TRUE(CanOpenAsCurrentDirectory(tree.Path(L"folder").c_str()));
    EXPECT_TRUE(CanOpenAsCurrentDirectory(tree.Root().c_str()));
    EXPECT_FALSE(CanOpenAsCurrentDirectory(tree.Path(L"file.bin").c_str()));
    EXPECT_FALSE(CanOpenAsCurrentDirectory(tree.Path(L"missing").c_str()));
    EXPECT_FALSE(CanOpenAsCurrentDirectory(L""));
    EXPECT_FALSE(CanOpenAsCurrentDirectory(nullptr));
    EXPECT_EQ(CurrentDirectory(), cwd) << "the current directory must never change";
}

TEST(CanOpenAsCurrentDirectory, OnlyFullPathsPass)
{
    TempTree tree;
    tree.Folder(L"sub");
    const std::wstring cwd = CurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW(tree.Root().c_str()));
    // Each of these names an existing folder once resolved against the
    // current directory of the process or of the drive.
    const wchar_t drive[] = {tree.Root()[0], L':', L'\0'};
    const std::wstring driveRelative = std::wstring(drive) + L"sub";
    for (const std::wstring& path : {std::wstring(drive), driveRelative, std::wstring(L"sub"), std::wstring(L".")}) {
        ASSERT_TRUE(SetCurrentDirectoryW(tree.Root().c_str()));
        EXPECT_FALSE(CanOpenAsCurrentDirectory(path.c_str())) << std::string(path.begin(), path.end());
    }
    EXPECT_TRUE(CanOpenAsCurrentDirectory(tree.Path(L"sub").c_str()));
    std::wstring forward = tree.Path(L"sub");
    for (wchar_t& character : forward)
        character = character == L'\\' ? L'/' : character;
    EXPECT_TRUE(CanOpenAsCurrentDirectory(forward.c_str()));
    SetCurrentDirectoryW(cwd.c_str());
}

// Whatever it is, a full path under the length limit gets the answer that
// SetCurrentDirectoryW itself gives.
TEST(CanOpenAsCurrentDirectory, AnswersAsSetCurrentDirectoryDoes)
{
    TempTree tree;
    tree.Folder(L"folder");
    tree.Folder(L"dotted");
    tree.File(L"file.bin", 5);
    const std::wstring cwd = CurrentDirectory();
    std::vector<std::pair<const char*, std::wstring>> cases = {
        {"a folder", tree.Path(L"folder")},
        {"a folder with its final backslash", tree.Path(L"folder\\")},
        {"a file", tree.Path(L"file.bin")},
        {"a missing path", tree.Path(L"missing")},
        {"a name with a trailing dot", tree.Path(L"dotted.")},
        {"a missing name with a trailing dot", tree.Path(L"missing.")},
        {"a reserved device name", tree.Path(L"NUL")},
        {"a reserved device name as a folder", tree.Path(L"CON\\")},
        {"a drive root", tree.Root().substr(0, 3)},
    };
    // Made by the test harness on this prefix: mode 000, and no process here
    // may override that.
    const std::wstring locked = L"X:\\tree\\locked";
    ASSERT_NE(GetFileAttributesW(locked.c_str()), INVALID_FILE_ATTRIBUTES) << "the harness's locked folder is missing";
    cases.emplace_back("a folder that cannot be traversed", locked);
    for (const auto& [what, path] : cases) {
        ASSERT_TRUE(FitsCurrentDirectoryLimit(path)) << what;
        const bool expected = SetCurrentDirectoryW(path.c_str()) != FALSE;
        SetCurrentDirectoryW(cwd.c_str());
        EXPECT_EQ(CanOpenAsCurrentDirectory(path.c_str()), expected) << what;
    }
    EXPECT_FALSE(SetCurrentDirectoryW(locked.c_str())) << "the locked folder can be entered here";
    EXPECT_EQ(CurrentDirectory(), cwd);
}

} // namespace
