#include "app/DialogLayout.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(FollowClient, EachAnchorFollowsItsEdges)
{
    const SIZE placed{480, 300};
    const RECT control{10, 20, 110, 40};
    struct Case {
        Anchor anchor;
        SIZE client;
        RECT expected;
    };
    const Case cases[] = {
        {Anchor::Fill, {480, 300}, {10, 20, 110, 40}},
        {Anchor::Fill, {680, 420}, {10, 20, 310, 160}},
        {Anchor::BottomStretch, {680, 420}, {10, 140, 310, 160}},
        {Anchor::TopStretch, {680, 420}, {10, 20, 310, 40}},
        {Anchor::BottomRight, {680, 420}, {210, 140, 310, 160}},
        {Anchor::BottomRight, {480, 301}, {10, 21, 110, 41}},
    };
    for (const Case& test : cases) {
        const RECT moved = FollowClient(control, placed, test.client, test.anchor);
        EXPECT_TRUE(Same(moved, test.expected)) << static_cast<int>(test.anchor) << " at " << test.client.cx << "x"
                                                << test.client.cy << ": " << moved.left << "," << moved.top << ","
                                                << moved.right << "," << moved.bottom;
    }
}

TEST(ScaleRect, MovesALayoutFromOneDpiToAnother)
{
    EXPECT_TRUE(Same(ScaleRect(RECT{10, 20, 110, 41}, 96, 192), RECT{20, 40, 220, 82}));
    EXPECT_TRUE(Same(ScaleRect(RECT{10, 20, 110, 41}, 96, 144), RECT{15, 30, 165, 62}));
    EXPECT_TRUE(Same(ScaleRect(RECT{20, 40, 220, 82}, 192, 96), RECT{10, 20, 110, 41}));
    const SIZE size = ScaleSize(SIZE{486, 325}, 96, 144);
    EXPECT_EQ(size.cx, 729);
    EXPECT_EQ(size.cy, 488);
}

} // namespace
