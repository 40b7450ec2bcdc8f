#pragma once

#include <gtest/gtest.h>

#include <string>

// A settings key of the running test's own: the tests of one prefix run side
// by side, and each must neither read what another left nor delete what
// another just kept.
inline std::wstring TestSettingsKey()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "Software\\quarvel-tests\\";
    name += test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    return std::wstring(name.begin(), name.end());
}
