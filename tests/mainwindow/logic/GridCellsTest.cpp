/*
 * Checks which cells of the EXIF, IPTC and GPS metadata grids take edits, how each cell is
 * painted, and how colours packed as blue-green-red map to Rgb. The editable sets are spelled out
 * row by row, and the paint cases must agree with them. An editable cell paints in
 * kEditableCellColor and any other in kNonEditableCellColor. A focused cell takes the focus colour
 * and flag instead, whatever its grid or column.
 */
#include "mainwindow/logic/GridCells.h"

#include <gtest/gtest.h>

#include <set>

namespace kn {
namespace {

TEST(GridCells, EditableCells) {
    // Only column 1 of these EXIF rows is editable. Rows 10, 16 to 31 and 35 to 42 are read-only
    // there, and column 0 is never editable.
    const std::set<int> exifEditable = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12,
                                        13, 14, 15, 32, 33, 34, 43, 44, 45, 46, 47};
    for (int row = 1; row <= 47; ++row) {
        EXPECT_EQ(GridCellEditable(MetadataGrid::Exif, 1, row), exifEditable.count(row) == 1)
            << row;
        EXPECT_FALSE(GridCellEditable(MetadataGrid::Exif, 0, row));
    }
    // Every IPTC value cell in rows 1 to 31 is editable, while no cell of the 38 GPS rows is, in
    // either column.
    for (int row = 1; row <= 31; ++row) {
        EXPECT_TRUE(GridCellEditable(MetadataGrid::Iptc, 1, row));
        EXPECT_FALSE(GridCellEditable(MetadataGrid::Iptc, 0, row));
    }
    for (int row = 1; row <= 38; ++row) {
        EXPECT_FALSE(GridCellEditable(MetadataGrid::Gps, 0, row));
        EXPECT_FALSE(GridCellEditable(MetadataGrid::Gps, 1, row));
    }
}

TEST(GridCells, Colours) {
    const CellPaint nonEditable{kNonEditableCellColor, false};
    const CellPaint editable{kEditableCellColor, false};
    // The Exif row 42, Iptc column 0 and Gps cases expect this paint when focused, although those
    // cells are not editable.
    const CellPaint focused{{0, 140, 70}, true};
    struct Case {
        MetadataGrid grid;
        int column;
        int row;
        bool focused;
        CellPaint paint;
    };
    const Case cases[] = {
        {MetadataGrid::Exif, 0, 1, false, nonEditable},
        {MetadataGrid::Exif, 1, 1, false, editable},
        {MetadataGrid::Exif, 1, 9, false, editable},
        {MetadataGrid::Exif, 1, 10, false, nonEditable},
        {MetadataGrid::Exif, 1, 16, false, nonEditable},
        {MetadataGrid::Exif, 1, 31, false, nonEditable},
        {MetadataGrid::Exif, 1, 32, false, editable},
        {MetadataGrid::Exif, 1, 35, false, nonEditable},
        {MetadataGrid::Exif, 1, 42, false, nonEditable},  // UserComment
        {MetadataGrid::Exif, 1, 43, false, editable},     // XP Title
        {MetadataGrid::Exif, 1, 42, true, focused},
        {MetadataGrid::Iptc, 0, 3, false, nonEditable},
        {MetadataGrid::Iptc, 1, 3, false, editable},
        {MetadataGrid::Iptc, 0, 3, true, focused},
        {MetadataGrid::Gps, 0, 5, false, nonEditable},
        {MetadataGrid::Gps, 1, 5, false, nonEditable},
        {MetadataGrid::Gps, 1, 5, true, focused},
        {MetadataGrid::Exif, 1, 0, false, {{238, 238, 238}, false}},
    };
    // Row 0 of the editable column is expected in neither cell colour but in 238, 238, 238,
    // without focus.
    for (const Case& c : cases) {
        EXPECT_EQ(GridCellPaint(c.grid, c.column, c.row, c.focused), c.paint)
            << int(c.grid) << " " << c.column << " " << c.row;
    }
}

TEST(GridCells, FormColourValuesAreBlueGreenRed) {
    // FromBgr takes the low byte as red, the next as green and the third as blue. For example,
    // 20639 is 0x509F, giving red 159, green 80 and blue 0.
    EXPECT_EQ(Rgb::FromBgr(20639), (Rgb{159, 80, 0}));
    EXPECT_EQ(Rgb::FromBgr(255), (Rgb{255, 0, 0}));
    EXPECT_EQ(Rgb::FromBgr(4210816), (Rgb{128, 64, 64}));
    EXPECT_EQ(Rgb::FromBgr(4755712), (Rgb{0, 145, 72}));
    // Bgr packs the other way round, so the round trip returns 20639. kEditableCellColor puts 248,
    // 245 and 233 in the low, middle and high bytes.
    EXPECT_EQ((Rgb{159, 80, 0}).Bgr(), 20639u);
    EXPECT_EQ(kEditableCellColor.Bgr(), 248u | 245u << 8 | 233u << 16);
}

}  // namespace
}  // namespace kn
