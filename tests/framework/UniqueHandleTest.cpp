/*
 * Checks when the owning handle types close what they hold: at the end of scope, on reset, and not
 * after a move or release. The tests keep a raw copy to ask the system about afterwards.
 */
#include "framework/UniqueHandle.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

TEST(UniqueHandle, EachKindHasItsOwnInvalidValue)
{
    // FindFirstFileW reports failure as INVALID_HANDLE_VALUE and CreateEventW as null, so an empty
    // owner of either kind equals its API's failure value.
    EXPECT_EQ(UniqueFindHandle().get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(UniqueKernelHandle().get(), nullptr);
    EXPECT_FALSE(UniqueFindHandle());
    EXPECT_FALSE(UniqueKernelHandle());
}

TEST(UniqueHandle, ClosesOnceWhenItGoesAndMovesOwnership)
{
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(IsOpen(raw));
    {
        UniqueKernelHandle first(raw);
        UniqueKernelHandle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        // Starts empty, so the assignment below has no handle of its own to close, and raw must
        // stay open until the block ends.
        UniqueKernelHandle third;
        third = std::move(second);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, ReleaseGivesUpOwnership)
{
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        UniqueKernelHandle owner(raw);
        EXPECT_EQ(owner.release(), raw);
    }
    EXPECT_TRUE(IsOpen(raw));
    CloseHandle(raw);
}

TEST(UniqueHandle, FindHandleIsClosedOnReset)
{
    WIN32_FIND_DATAW entry;
    wchar_t windows[MAX_PATH];
    GetSystemDirectoryW(windows, MAX_PATH);
    std::wstring pattern = std::wstring(windows) + L"\\*";
    UniqueFindHandle search(FindFirstFileW(pattern.c_str(), &entry));
    ASSERT_TRUE(search);
    HANDLE raw = search.get();
    search.reset();
    EXPECT_FALSE(search);
    EXPECT_FALSE(FindNextFileW(raw, &entry));
}

} // namespace
