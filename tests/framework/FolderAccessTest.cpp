#include "framework/FolderAccess.h"

#include "../size/TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring CurrentDirectory()
{
    wchar_t buffer[4096];
    DWORD length = GetCurrentDirectoryW(4096, buffer);
    return std::wstring(buffer, length);
}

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

} // namespace
