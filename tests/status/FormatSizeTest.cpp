/*
 * Checks the text FormatSize gives for byte totals from 0 to the largest 64-bit value, one
 * generated test per table row. The rows sit around the rounding ties and the borders between KB,
 * MB and GB.
 */
#include "status/FormatSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct SizeCase {
    uint64_t total;
    const wchar_t* text;
};

class FormatSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(FormatSizeTest, ShowsTwoDecimalsOnTheRightUnit)
{
    EXPECT_EQ(std::wstring(FormatSize(GetParam().total).GetString()), GetParam().text);
}

constexpr uint64_t KiB = uint64_t{1} << 10;
constexpr uint64_t MiB = uint64_t{1} << 20;
constexpr uint64_t GiB = uint64_t{1} << 30;

// The unit is chosen before rounding: MiB - 1 is still below 1 MB, so it reads 1024.00 KB. GB is
// the largest unit, and 0 gives no text. Totals must differ, as they form the test names.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatSizeTest,
    testing::Values(SizeCase{0, L""}, SizeCase{1, L"0.00 KB"}, SizeCase{5, L"0.00 KB"}, SizeCase{6, L"0.01 KB"},
                    SizeCase{128, L"0.13 KB"},   // 0.125: a tie rounds up
                    SizeCase{640, L"0.63 KB"},   // 0.625
                    SizeCase{1023, L"1.00 KB"}, SizeCase{1024, L"1.00 KB"}, SizeCase{1536, L"1.50 KB"},
                    SizeCase{MiB - 1, L"1024.00 KB"}, SizeCase{MiB, L"1.00 MB"},
                    SizeCase{MiB + MiB / 8, L"1.13 MB"}, // 1.125
                    SizeCase{GiB - 1, L"1024.00 MB"}, SizeCase{GiB, L"1.00 GB"},
                    SizeCase{GiB * 11 / 2, L"5.50 GB"}, SizeCase{GiB + GiB / 8, L"1.13 GB"},
                    SizeCase{GiB * 3 + GiB * 3 / 8, L"3.38 GB"}, // 3.375
                    SizeCase{KiB * GiB, L"1024.00 GB"}, SizeCase{UINT64_MAX, L"17179869184.00 GB"},
                    SizeCase{uint64_t{1} << 63, L"8589934592.00 GB"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return "Bytes" + std::to_string(info.param.total); });

} // namespace
