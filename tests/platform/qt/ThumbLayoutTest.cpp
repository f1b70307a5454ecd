/*
 * Checks ThumbLayout's grid arithmetic for 120-pixel thumbnails with 17-pixel caption bands above
 * and below: how many columns a width holds, where each cell and thumbnail lies, which index a
 * point hits, and how far the view may scroll.
 */
#include "platform/qt/ThumbLayout.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// The strip's geometry: 120 x 120 thumbnails, borders of 10, gaps of 8, caption bands of 17.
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
    // Each column takes 130 (thumbnail plus a border of 10) after a leading border of 10, so 400
    // gives (400 − 10) / 130 = 3; widths too narrow for one column still give 1.
    for (const Case& c : cases)
        EXPECT_EQ(layout.Columns(c.width), c.columns) << c.width;
    ThumbLayout fixed = layout;
    // A set gridWidth wins over the width.
    fixed.gridWidth = 2;
    EXPECT_EQ(fixed.Columns(1000), 2);
}

TEST(ThumbLayoutTest, CellsAndHitTestAgree) {
    const ThumbLayout layout = Strip();
    const int width = 400;  // three columns
    EXPECT_EQ(layout.CellHeight(), 17 + 8 + 120 + 8 + 17);
    EXPECT_EQ(layout.Cell(0, width, 0), (CellBox{10, 10, 120, 170}));
    EXPECT_EQ(layout.Cell(4, width, 0), (CellBox{140, 190, 120, 170}));
    // The thumbnail sits below the top caption band and a gap: 190 + 17 + 8 = 215.
    EXPECT_EQ(layout.ThumbBox(4, width, 0), (CellBox{140, 215, 120, 120}));
    EXPECT_EQ(layout.Cell(4, width, 100).y, 90);

    struct Case {
        int x, y, viewY, index;
    } const cases[] = {
        {10, 10, 0, 0},    {129, 179, 0, 0},   {130, 50, 0, -1},  // border between columns
        {5, 50, 0, -1},    {50, 185, 0, -1},                      // border above row 1
        {150, 200, 0, 4},  {150, 100, 100, 4},                    // scrolled
        {280, 200, 0, -1},                                        // past the last image
        {395, 50, 0, -1},                                         // right of the last column
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.IndexAt(c.x, c.y, 5, width, c.viewY), c.index)
            << c.x << "," << c.y << " at " << c.viewY;
}

TEST(ThumbLayoutTest, ViewPositionStaysWithinTheContent) {
    const ThumbLayout layout = Strip();
    EXPECT_EQ(layout.ContentHeight(0, 400), 0);
    // Four images in three columns make two rows of 180 (cell 170 plus border 10) after the top
    // border of 10, so 370.
    EXPECT_EQ(layout.ContentHeight(4, 400), 10 + 2 * 180);
    EXPECT_EQ(layout.MaxViewY(4, 400, 200), 170);
    EXPECT_EQ(layout.MaxViewY(1, 400, 500), 0);
    EXPECT_EQ(layout.ClampViewY(-5, 4, 400, 200), 0);
    EXPECT_EQ(layout.ClampViewY(1000, 4, 400, 200), 170);
}

}  // namespace
}  // namespace kn
