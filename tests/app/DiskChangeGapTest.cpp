#include "app/SelectionStatus.h"

#include <gtest/gtest.h>

namespace {

// A run of changes that took t keeps the next from starting for 4t from its
// own start, never less than the gather time: a folder whose walk is long
// is walked at most a quarter of the time, a quick one every half second.
TEST(DiskChangeGap, TheNextRunWaitsThreeTimesWhatTheLastTook)
{
    struct Case {
        DWORD lastRunMs;
        DWORD gapMs;
    };
    const Case cases[] = {{0, 500}, {20, 500}, {125, 500}, {126, 504}, {650, 2600}, {10000, 40000}};
    for (const Case& test : cases) {
        EXPECT_EQ(DiskChangeGapMs(test.lastRunMs), test.gapMs) << test.lastRunMs << " ms";
    }
}

} // namespace
