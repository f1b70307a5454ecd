#include "mainwindow/logic/StripGeometry.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// Four columns of 120 x 120 cells with 10-pixel borders: cells start at x 10, 140, 270, 400
// and y 10, 140, 270, ...
StripGeometry FourColumns(int count) {
    StripGeometry g;
    g.columns = 4;
    g.clientWidth = 530;
    g.clientHeight = 300;
    g.count = count;
    return g;
}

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

TEST(StripGeometry, InsertionLineRunsAlongTheTargetsTopEdge) {
    const StripGeometry g = FourColumns(4);
    EXPECT_EQ(InsertionLineAt(g, 2, 0), (InsertionLine{2, 280, 380, 10}));
    EXPECT_EQ(InsertionLineAt(g, 0, 0), (InsertionLine{0, 20, 120, 10}));
    // After the last thumbnail: the free place that follows it.
    EXPECT_EQ(InsertionLineAt(g, 4, 0), (InsertionLine{4, 20, 120, 140}));
    EXPECT_EQ(InsertionLineAt(FourColumns(12), 5, 100), (InsertionLine{5, 150, 250, 40}));
    EXPECT_EQ(kInsertionLineColor, (Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace kn
