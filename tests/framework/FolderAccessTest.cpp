#include "framework/FolderAccess.h"
#include "framework/PathForms.h"

#include "framework/DirectoryListing.h"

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

// What the probe answered when it was a traversal open and a listing whose
// subfolders were each asked by their full path: the answer the probe must
// still give, from one open and relative ones.
FolderProbe ProbeByFullPaths(const std::wstring& path)
{
    FolderProbe probe{CanOpenAsCurrentDirectory(path.c_str()), false};
    std::wstring prefix = path.back() == L'\\' ? path : path + L'\\';
    DirectoryListing listing(prefix);
    while (const WIN32_FIND_DATAW* entry = listing.Next()) {
        if ((entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            CanOpenAsCurrentDirectory((prefix + entry->cFileName).c_str()))
            probe.hasSubfolders = true;
    }
    return probe;
}

struct ProbeCase {
    const char* what;
    std::wstring path;
    bool canEnter;
    bool hasSubfolders;
};

TEST(ProbeFolder, AnswersAsATraversalOpenAndFullPathsWould)
{
    TempTree tree;
    tree.Folder(L"parent");
    tree.Folder(L"parent\\child");
    tree.Folder(L"empty");
    tree.Folder(L"files");
    tree.File(L"files\\a.bin", 5);
    tree.File(L"file.bin", 5);
    // Names Win32 changes on the way: the dot dropped, the device named.
    tree.Folder(L"dotted");
    tree.Folder(L"dotted\\only.");
    tree.Folder(L"device");
    tree.Folder(L"device\\CON");
    // The subfolder's path with its backslash one over and at the limit.
    const std::wstring over = tree.Root() + std::wstring(257 - tree.Root().size(), L'o');
    const std::wstring at = tree.Root() + std::wstring(256 - tree.Root().size(), L'a');
    for (const std::wstring& folder : {over, at}) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\s").c_str(), nullptr));
    }
    const std::vector<ProbeCase> cases = {
        {"a folder with a subfolder", tree.Path(L"parent"), true, true},
        {"the same with its final backslash", tree.Path(L"parent\\"), true, true},
        {"an empty folder", tree.Path(L"empty"), true, false},
        {"a folder of files only", tree.Path(L"files"), true, false},
        {"a file", tree.Path(L"file.bin"), false, false},
        {"a missing folder", tree.Path(L"missing"), false, false},
        {"a subfolder whose trailing dot Win32 drops", tree.Path(L"dotted"), true, false},
        {"a subfolder whose path is one over the limit", over, true, false},
        {"a subfolder whose path is at the limit", at, true, true},
        {"a relative path", L"parent", false, false},
        // The harness's mode-000 folder, which no process here may enter.
        {"a folder whose only subfolder cannot be entered", L"X:\\tree", true, false},
    };
    for (const ProbeCase& test : cases) {
        const FolderProbe probe = ProbeFolder(test.path.c_str());
        EXPECT_EQ(probe.canEnter, test.canEnter) << test.what;
        EXPECT_EQ(probe.hasSubfolders, test.hasSubfolders) << test.what;
        if (IsFullPath(test.path)) {
            const FolderProbe old = ProbeByFullPaths(test.path);
            EXPECT_EQ(probe.canEnter, old.canEnter) << test.what;
            EXPECT_EQ(probe.hasSubfolders, old.hasSubfolders) << test.what;
        }
    }
    // A device-named subfolder gets the answer its full path gets, whatever
    // the platform makes of the name.
    const FolderProbe device = ProbeFolder(tree.Path(L"device").c_str());
    EXPECT_TRUE(device.canEnter);
    EXPECT_EQ(device.hasSubfolders, ProbeByFullPaths(tree.Path(L"device")).hasSubfolders);
}

// The harness's folder of mode 111, whose subfolder no listing can show. On
// Windows a folder whose listing is denied can still be entered, and the
// probe falls back to a traversal-only open for it; Wine opens a folder only
// by reading it, so there it cannot be entered either. Either way the probe
// gives SetCurrentDirectoryW's answer, and no subfolder.
TEST(ProbeFolder, AFolderThatCannotBeListedShowsNoSubfolder)
{
    const std::wstring folder = L"X:\\probe\\traverse-only";
    ASSERT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the harness's folder is missing";
    const std::wstring cwd = CurrentDirectory();
    const bool enters = SetCurrentDirectoryW(folder.c_str()) != FALSE;
    SetCurrentDirectoryW(cwd.c_str());
    const FolderProbe probe = ProbeFolder(folder.c_str());
    EXPECT_EQ(probe.canEnter, enters);
    EXPECT_FALSE(probe.hasSubfolders);
}

// A probe bounded to one batch tells only what that batch and the end of
// the listing tell: a small folder is told either way, a folder of many
// files without a subfolder in its first batch is not.
TEST(ProbeFolder, ABoundedProbeTellsOnlyWhatItsBatchesShow)
{
    TempTree tree;
    tree.Folder(L"small");
    tree.File(L"small\\a.bin", 1);
    tree.Folder(L"many");
    for (int file = 0; file < 400; ++file)
        tree.File(L"many\\file" + std::to_wstring(file) + L".bin", 1);
    struct Case {
        const wchar_t* folder;
        size_t batches;
        bool told;
    };
    for (const Case& test : {Case{L"small", 1, true}, Case{L"many", 1, false}, Case{L"many", kWholeProbe, true}}) {
        const FolderProbe probe = ProbeFolder(tree.Path(test.folder).c_str(), test.batches);
        EXPECT_EQ(probe.told, test.told) << testing::PrintToString(test.folder) << " in " << test.batches;
        EXPECT_TRUE(probe.canEnter);
        EXPECT_FALSE(probe.hasSubfolders);
    }
}

} // namespace
