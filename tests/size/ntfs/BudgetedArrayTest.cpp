#include "size/ntfs/BudgetedArray.h"

#include <gtest/gtest.h>

#include <cstdint>

// The table's arrays grow only within what the records read so far allow,
// and a growth past it is a false, never an exception or a crash.
TEST(BudgetedArray, GrowsWithinTheBudgetAndRefusesPastIt)
{
    MemoryBudget budget(64, 4096);
    BudgetedArray<uint64_t> values(budget);
    // Nothing read yet: the allowance alone, 512 values of 8 bytes.
    EXPECT_TRUE(values.Resize(500));
    EXPECT_FALSE(values.Resize(600));
    EXPECT_EQ(values.size(), 500u) << "a refused growth changes nothing";
    EXPECT_EQ(values[499], 0u);

    budget.SetRecordsRead(1000); // 64,000 bytes more
    for (uint64_t value = 0; values.size() < 8000; ++value)
        ASSERT_TRUE(values.PushBack(value)) << values.size();
    EXPECT_LE(budget.Peak(), 64u * 1000 + 4096);
    EXPECT_FALSE(values.Resize(9000));

    // A claim as large as memory is refused, not attempted.
    EXPECT_FALSE(values.Resize(SIZE_MAX / 4));
    budget.SetRecordsRead(SIZE_MAX);
    EXPECT_FALSE(values.Resize(SIZE_MAX / 4));

    // What is released is given back.
    values.Release();
    budget.SetRecordsRead(0);
    EXPECT_TRUE(values.Resize(500));
}
