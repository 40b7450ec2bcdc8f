/*
 * Checks that the plain sum and the one added into an atomic total both clamp at the 64-bit
 * maximum.
 */
#include "size/walk/SaturatingSum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

TEST(SaturatingSum, StopsAtTheLargestFigureInsteadOfWrapping)
{
    EXPECT_EQ(SaturatingAdd(2, 3), 5u);
    EXPECT_EQ(SaturatingAdd(kMax - 1, 1), kMax);
    // One past the limit, where plain unsigned addition would give 0.
    EXPECT_EQ(SaturatingAdd(kMax - 1, 2), kMax);
    EXPECT_EQ(SaturatingAdd(kMax, kMax), kMax);
    EXPECT_EQ(SaturatingAdd(1, kMax), kMax);

    std::atomic<uint64_t> total{uint64_t{1} << 63};
    AddSaturating(total, uint64_t{1} << 62);
    EXPECT_EQ(total.load(), (uint64_t{1} << 63) + (uint64_t{1} << 62));
    // 2^63 + 2^62 + 2^62 is 2^64, one past kMax, so this add already clamps and the next must not
    // move it.
    AddSaturating(total, uint64_t{1} << 62);
    AddSaturating(total, 5);
    EXPECT_EQ(total.load(), kMax);
}

} // namespace
