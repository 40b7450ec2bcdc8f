#include "framework/LibrarySearch.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// In an exe of its own: the search order it sets is the whole process's,
// for good. planted.dll lies beside this exe, as a library dropped in a
// Downloads folder lies beside the program started from there.
TEST(LibrarySearch, ALibraryBesideTheProgramIsNoLongerLoadedByName)
{
    HMODULE before = LoadLibraryW(L"planted.dll");
    ASSERT_NE(before, nullptr) << "planted.dll is not beside the test: no proof";
    FreeLibrary(before);
    ASSERT_EQ(GetModuleHandleW(L"planted.dll"), nullptr);

    LoadLibrariesFromSystemOnly();
    SetLastError(0);
    HMODULE after = LoadLibraryW(L"planted.dll");
    EXPECT_EQ(after, nullptr) << "the library beside the program was loaded";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    if (after)
        FreeLibrary(after);

    HMODULE system = LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr) << "a system library no longer loads by name";
    if (system)
        FreeLibrary(system);
}

} // namespace
