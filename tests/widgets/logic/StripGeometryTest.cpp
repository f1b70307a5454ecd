#include "widgets/logic/StripGeometry.h"

#include <gtest/gtest.h>

#include "tests/widgets/logic/FourColumns.h"

namespace kn {
namespace {

using test::FourColumns;

// The index at a point counts whole pitches of 130 pixels from the content's corner: the border
// before a cell belongs to it, the border after it to the next column or row.
TEST(StripGeometry, HitTest) {
    const struct {
        int count;
        int x;
        int y;
        int viewY;
        int index;
    } cases[] = {
        {4, 15, 15, 0, 0},       {4, 0, 0, 0, 0},  // the leading border counts as the first cell
        {4, 129, 129, 0, 0},                       // the last pixel of the cell
        {4, 130, 15, 0, 1},                        // the border after a cell: the next column
        {4, 139, 15, 0, 1},      {4, 140, 15, 0, 1},
        {4, 275, 50, 0, 2},      {4, 519, 50, 0, 3},   // the last pixel of the fourth column
        {4, 520, 50, 0, 4},                            // right of it: the column count, 4
        {4, 15, 129, 0, 0},      {4, 15, 130, 0, 4},   // the border below the first row
        {4, 15, 140, 0, 4},                            // after the last thumbnail: the image count
        {3, 400, 15, 0, 3},                            // the free place after the last of three
        {3, 15, 290, 0, 3},                            // far below the last: still the image count
        {12, 15, 15, 130, 4},                          // scrolled by one row
        {12, 275, 150, 130, 10}, {12, 15, 4, 125, 0},  // six pixels short of the second row
        {12, 15, 5, 125, 4},                           // its first pixel
        {0, 50, 50, 0, 0},                             // an empty strip
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FourColumns(c.count).IndexAt(c.x, c.y, c.viewY), c.index)
            << c.count << " images, (" << c.x << ", " << c.y << ") at " << c.viewY;
    }
    // Right of the last column the column is the column count: the first cell of the next row.
    StripGeometry wide = FourColumns(12);
    wide.clientWidth = 2000;
    EXPECT_EQ(wide.IndexAt(1900, 15, 0), 4);
    EXPECT_EQ(wide.IndexAt(1900, 145, 0), 8);
    // Points far outside never leave 0..count.
    EXPECT_EQ(wide.IndexAt(-100000, -100000, 0), 0);
    EXPECT_EQ(wide.IndexAt(2147483647, 2147483647, 2147483647), 12);
}

TEST(StripGeometry, ColumnsRangeAndVisibility) {
    StripGeometry g;
    EXPECT_EQ(g.ColumnsThatFit(530), 4);
    EXPECT_EQ(g.ColumnsThatFit(529), 3);
    EXPECT_EQ(g.ColumnsThatFit(50), 1);

    g = FourColumns(10);  // three rows: content 10 + 3 x 130
    EXPECT_EQ(g.ContentHeight(), 400);
    EXPECT_EQ(g.MaxViewY(), 100);
    EXPECT_EQ(g.ClampViewY(-5), 0);
    EXPECT_EQ(g.ClampViewY(150), 100);
    EXPECT_EQ(FourColumns(3).MaxViewY(), 0);
    EXPECT_EQ(FourColumns(0).ContentHeight(), 0);

    EXPECT_TRUE(g.FullyVisible(0, 0));
    EXPECT_TRUE(g.FullyVisible(7, 0));   // second row ends at 260
    EXPECT_FALSE(g.FullyVisible(8, 0));  // third row ends at 390
    EXPECT_FALSE(g.FullyVisible(0, 11));
    EXPECT_TRUE(g.FullyVisible(8, 100));
    EXPECT_FALSE(g.FullyVisible(10, 100));  // no such image
    EXPECT_FALSE(g.FullyVisible(-1, 0));
}

// The strip's geometry: 120 x 120 cells, borders of 10, gaps of 8, captions 17 pixels high.
StripGeometry Captioned(int clientWidth = 400, int count = 0, int clientHeight = 0) {
    StripGeometry layout;
    layout.topTextHeight = 17;
    layout.bottomTextHeight = 17;
    layout.clientWidth = clientWidth;
    layout.clientHeight = clientHeight;
    layout.count = count;
    return layout;
}

TEST(StripGeometry, ColumnsFitTheWidth) {
    struct Case {
        int width, columns;
    } const cases[] = {{0, 1}, {139, 1}, {140, 1}, {269, 1}, {270, 2}, {400, 3}, {1000, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Captioned(c.width).Columns(), c.columns) << c.width;
    StripGeometry fixed = Captioned(1000);
    fixed.gridWidth = 2;
    EXPECT_EQ(fixed.Columns(), 2);
}

// A cell is ThumbHeight high with both captions inside it, so the rows follow each other at a
// pitch of ThumbHeight + VertBorder and a strip of 140 pixels shows a whole row.
TEST(StripGeometry, CellsHoldTheirCaptionsAndHitTestAgrees) {
    const StripGeometry layout = Captioned(400, 5);  // three columns
    EXPECT_EQ(layout.CellHeight(), 120);
    EXPECT_EQ(layout.Cell(0, 0), (CellBox{10, 10, 120, 120}));
    EXPECT_EQ(layout.Cell(4, 0), (CellBox{140, 140, 120, 120}));
    EXPECT_EQ(layout.TopTextBox(4, 0), (CellBox{140, 140, 120, 17}));
    EXPECT_EQ(layout.ThumbBox(4, 0), (CellBox{140, 157, 120, 86}));
    EXPECT_EQ(layout.BottomTextBox(4, 0), (CellBox{140, 243, 120, 17}));
    EXPECT_EQ(layout.Cell(4, 100).y, 40);

    // A caption lower than its gap leaves the gap; captions that fill the cell leave no picture.
    StripGeometry small = layout;
    small.topTextHeight = 5;
    small.bottomTextHeight = 0;
    EXPECT_EQ(small.ThumbBox(0, 0), (CellBox{10, 18, 120, 104}));
    StripGeometry huge = layout;
    huge.topTextHeight = 100;
    huge.bottomTextHeight = 100;
    EXPECT_EQ(huge.ThumbBox(0, 0).height, 0);
    EXPECT_EQ(huge.TopTextBox(0, 0).height, 100);
    EXPECT_EQ(huge.BottomTextBox(0, 0).height, 100);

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
        EXPECT_EQ(layout.CellAt(c.x, c.y, c.viewY), c.index)
            << c.x << "," << c.y << " at " << c.viewY;
    // The cell a click hits is the one a drop there counts, inside the cells.
    for (const Case& c : cases) {
        if (c.index >= 0)
            EXPECT_EQ(layout.IndexAt(c.x, c.y, c.viewY), c.index) << c.x << "," << c.y;
    }
}

TEST(StripGeometry, ViewPositionStaysWithinTheContent) {
    EXPECT_EQ(Captioned(400, 0).ContentHeight(), 0);
    EXPECT_EQ(Captioned(400, 4).ContentHeight(), 10 + 2 * 130);
    EXPECT_EQ(Captioned(400, 4, 200).MaxViewY(), 70);
    EXPECT_EQ(Captioned(400, 1, 140).MaxViewY(), 0);
    EXPECT_EQ(Captioned(400, 4, 200).ClampViewY(-5), 0);
    EXPECT_EQ(Captioned(400, 4, 200).ClampViewY(1000), 70);
}

}  // namespace
}  // namespace kn
