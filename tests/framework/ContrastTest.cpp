#include "framework/Contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(Contrast, RatiosAreTheGuidelinesOnes)
{
    EXPECT_NEAR(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80)), 1.0, 0.001);
    // Wine's grey text on white, as the figures were drawn before.
    EXPECT_NEAR(ContrastRatio(RGB(0xA6, 0xA6, 0xA6), RGB(255, 255, 255)), 2.4, 0.05);
}

// A grey too pale is darkened toward the text colour just enough; one that
// reads already is kept; on a dark window the grey lightens toward white.
TEST(Contrast, APaleGreyIsMadeLegibleAndNoMore)
{
    struct Case {
        COLORREF wanted, background, toward;
    };
    const Case cases[] = {
        {RGB(0xA6, 0xA6, 0xA6), RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(0x6D, 0x6D, 0x6D), RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(0x50, 0x50, 0x50), RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    for (const Case& test : cases) {
        const COLORREF legible = LegibleColour(test.wanted, test.background, test.toward, 4.5);
        EXPECT_GE(ContrastRatio(legible, test.background), 4.5);
        if (ContrastRatio(test.wanted, test.background) >= 4.5)
            EXPECT_EQ(legible, test.wanted);
        else
            EXPECT_LT(ContrastRatio(legible, test.background), 5.5) << "darker than it needs to be";
    }
}

} // namespace
