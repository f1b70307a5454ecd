#include "widgets/ThumbLayout.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// The strip's geometry: 120 x 120 cells, borders of 10, gaps of 8, captions 17 pixels high.
ThumbLayout Strip() {
    ThumbLayout layout;
    layout.topTextHeight = 17;
    layout.bottomTextHeight = 17;
    return layout;
}

TEST(ThumbLayoutTest, ColumnsFitTheWidth) {
    const ThumbLayout layout = Strip();
    struct Case {
        int width, columns;
    } const cases[] = {{0, 1}, {139, 1}, {140, 1}, {269, 1}, {270, 2}, {400, 3}, {1000, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(layout.Columns(c.width), c.columns) << c.width;
    ThumbLayout fixed = layout;
    fixed.gridWidth = 2;
    EXPECT_EQ(fixed.Columns(1000), 2);
}

// A cell is ThumbHeight high with both captions inside it, so the rows follow each other at a
// pitch of ThumbHeight + VertBorder and a strip of 140 pixels shows a whole row.
TEST(ThumbLayoutTest, CellsHoldTheirCaptionsAndHitTestAgrees) {
    const ThumbLayout layout = Strip();
    const int width = 400;  // three columns
    EXPECT_EQ(layout.CellHeight(), 120);
    EXPECT_EQ(layout.Cell(0, width, 0), (CellBox{10, 10, 120, 120}));
    EXPECT_EQ(layout.Cell(4, width, 0), (CellBox{140, 140, 120, 120}));
    EXPECT_EQ(layout.TopTextBox(4, width, 0), (CellBox{140, 140, 120, 17}));
    EXPECT_EQ(layout.ThumbBox(4, width, 0), (CellBox{140, 157, 120, 86}));
    EXPECT_EQ(layout.BottomTextBox(4, width, 0), (CellBox{140, 243, 120, 17}));
    EXPECT_EQ(layout.Cell(4, width, 100).y, 40);

    // A caption lower than its gap leaves the gap; captions that fill the cell leave no picture.
    ThumbLayout small = layout;
    small.topTextHeight = 5;
    small.bottomTextHeight = 0;
    EXPECT_EQ(small.ThumbBox(0, width, 0), (CellBox{10, 18, 120, 104}));
    ThumbLayout huge = layout;
    huge.topTextHeight = 100;
    huge.bottomTextHeight = 100;
    EXPECT_EQ(huge.ThumbBox(0, width, 0).height, 0);
    EXPECT_EQ(huge.TopTextBox(0, width, 0).height, 100);
    EXPECT_EQ(huge.BottomTextBox(0, width, 0).height, 100);

    struct Case {
        int x, y, viewY, index;
    } const cases[] = {
        {10, 10, 0, 0},    {129, 129, 0, 0},  {130, 50, 0, -1},  // border between columns
        {5, 50, 0, -1},    {50, 135, 0, -1},                     // border above row 1
        {150, 150, 0, 4},  {150, 50, 100, 4},                    // scrolled
        {280, 150, 0, -1},                                       // past the last image
        {395, 50, 0, -1},                                        // right of the last column
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.IndexAt(c.x, c.y, 5, width, c.viewY), c.index)
            << c.x << "," << c.y << " at " << c.viewY;
}

TEST(ThumbLayoutTest, ViewPositionStaysWithinTheContent) {
    const ThumbLayout layout = Strip();
    EXPECT_EQ(layout.ContentHeight(0, 400), 0);
    EXPECT_EQ(layout.ContentHeight(4, 400), 10 + 2 * 130);
    EXPECT_EQ(layout.MaxViewY(4, 400, 200), 70);
    EXPECT_EQ(layout.MaxViewY(1, 400, 140), 0);
    EXPECT_EQ(layout.ClampViewY(-5, 4, 400, 200), 0);
    EXPECT_EQ(layout.ClampViewY(1000, 4, 400, 200), 70);
}

}  // namespace
}  // namespace kn
