#pragma once

#include "mainwindow/logic/GridCells.h"

namespace kn {

// The thumbnail strip's layout without pixels: cells of thumbWidth x cellHeight (the picture
// with its captions inside) in `columns` columns, with borders between the cells and around them;
// the first cell's top-left corner is at (horizBorder, vertBorder) of the content. The strip
// scrolls vertically only; its view position runs from 0 to MaxViewY.
struct StripGeometry {
    int thumbWidth = 120;
    int cellHeight = 120;
    int horizBorder = 10;
    int vertBorder = 10;
    int columns = 1;
    int clientWidth = 0;
    int clientHeight = 0;
    int count = 0;  // images

    // As many columns as fit a client width, at least one.
    int ColumnsThatFit(int width) const;

    int ContentHeight() const;
    int MaxViewY() const;
    int ClampViewY(int viewY) const;
    // The top-left corner of cell `index` in content coordinates; index may be `count`, the
    // free place after the last cell.
    int CellContentX(int index) const;
    int CellContentY(int index) const;

    // The image under a client point at a view position, counted in whole pitches from the
    // content's top-left corner: the column is x div (thumbWidth + horizBorder), at most the
    // column count; the row is (y + viewY) div (cellHeight + vertBorder); the index is column +
    // row x columns, at most the image count, so that a point after the last thumbnail gives
    // `count`. Points left of or above the content count as in the first column or row.
    int IndexAt(int x, int y, int viewY) const;

    bool ContainsClientPoint(int x, int y) const;

    // Whether the whole cell of an image lies inside the client area.
    bool FullyVisible(int index, int viewY) const;
};

// The line that shows where a dragged thumbnail goes: red (colour value 255), 3 pixels wide,
// along the top edge of the target's cell, 10 pixels in from either side, in client
// coordinates. After the last thumbnail it stands at the free place that follows it.
struct InsertionLine {
    int target = 0;
    int x1 = 0;
    int x2 = 0;
    int y = 0;
    bool operator==(const InsertionLine&) const = default;
};

inline constexpr Rgb kInsertionLineColor = Rgb::FromBgr(255);
inline constexpr int kInsertionLineWidth = 3;

InsertionLine InsertionLineAt(const StripGeometry& geometry, int target, int viewY);

}  // namespace kn
