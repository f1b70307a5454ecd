/*
 * Table-driven checks of the frame's pure rules: where the resize zone of a 700 x 400 panel lies,
 * and how a drag resizes a window without going below its smallest size.
 */
#include "mainwindow/FrameRules.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// The zone runs from 670 to 700 across and from 370 to 400 down, with its edges included, so 669
// and 369 fall just outside it, as do 701 and 401.
TEST(FrameRulesTest, ResizeZoneIsTheBottomRightSquareWithItsEdges) {
    struct Case {
        int x, y;
        bool inside;
    } const cases[] = {
        {700, 400, true}, {670, 370, true},  {669, 400, false}, {700, 369, false},
        {685, 385, true}, {701, 400, false}, {0, 0, false},     {700, 401, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InResizeZone(700, 400, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(FrameRulesTest, ResizingKeepsTheSmallestSize) {
    // From 900 x 600, a drag of -500, -500 would give 400 x 100, so the result is held at 760 x
    // 495. At that size a further shrink changes nothing, while a growth of one pixel still
    // counts.
    struct Case {
        WindowSize from;
        int dx, dy;
        WindowSize to;
    } const cases[] = {
        {{900, 600}, 50, 30, {950, 630}},     {{900, 600}, -100, -80, {800, 520}},
        {{900, 600}, -500, -500, {760, 495}}, {{760, 495}, -1, 0, {760, 495}},
        {{760, 495}, 0, 1, {760, 496}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedWindow(c.from, c.dx, c.dy), c.to) << c.dx << "," << c.dy;
}

}  // namespace
}  // namespace kn
