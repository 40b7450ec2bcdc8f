#include "framework/ComApartment.h"

#include <gtest/gtest.h>

namespace {

TEST(ComApartment, PutsTheThreadInASingleThreadedApartmentWhileItLives)
{
    {
        ComApartment apartment;
        ASSERT_TRUE(apartment.Joined());
        // A thread already in a single-threaded apartment cannot turn multithreaded.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    }
    // Left again: the thread may join any apartment now.
    HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(joined, S_OK);
    if (SUCCEEDED(joined))
        CoUninitialize();
}

} // namespace
