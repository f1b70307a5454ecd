/*
 * Works out, from the settings and view size held in StripGeometry, where each thumbnail cell lies
 * in a vertically scrolling grid and which cell a client point falls on. Columns() feeds every
 * other method, so positions, content height and hit tests all change with gridWidth or the client
 * width. Cell boxes subtract viewY to turn content coordinates into client ones. Products are
 * taken in 64 bits and clamped back to int, so large counts or sizes saturate instead of wrapping.
 */
#include "widgets/logic/StripGeometry.h"

#include <algorithm>
#include <cstdint>

namespace kn {

namespace {

// Brings 64-bit products back to int, saturating at the int limits instead of wrapping.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int StripGeometry::ColumnsThatFit(int width) const {
    const int pitch = thumbWidth + horizBorder;
    // A zero or negative pitch would divide by zero or give a negative column count.
    if (pitch <= 0)
        return 1;
    // The leading border is counted once and each column adds its trailing border: width 400 with
    // 120 and 10 gives (400-10)/130 = 3; width 100 gives 0, raised to 1.
    return std::max(1, (width - horizBorder) / pitch);
}

int StripGeometry::Columns() const {
    return gridWidth > 0 ? gridWidth : ColumnsThatFit(clientWidth);
}

int StripGeometry::TopBand() const {
    return std::max(upperGap, topTextHeight);
}

int StripGeometry::BottomBand() const {
    return std::max(bottomGap, bottomTextHeight);
}

int StripGeometry::ContentHeight() const {
    if (count <= 0)
        return 0;
    const int64_t cols = Columns();
    // Rows are rounded up: 7 images in 3 columns take 3 rows.
    const int64_t rows = (count + cols - 1) / cols;
    return ClampToInt(vertBorder + rows * (int64_t(CellHeight()) + vertBorder));
}

int StripGeometry::MaxViewY() const {
    return std::max(0, ContentHeight() - clientHeight);
}

int StripGeometry::ClampViewY(int viewY) const {
    return std::clamp(viewY, 0, MaxViewY());
}

int StripGeometry::CellContentX(int index) const {
    const int cols = Columns();
    return ClampToInt(horizBorder + int64_t(index % cols) * (int64_t(thumbWidth) + horizBorder));
}

int StripGeometry::CellContentY(int index) const {
    const int cols = Columns();
    return ClampToInt(vertBorder + int64_t(index / cols) * (int64_t(CellHeight()) + vertBorder));
}

CellBox StripGeometry::Cell(int index, int viewY) const {
    return CellBox{CellContentX(index), ClampToInt(int64_t(CellContentY(index)) - viewY),
                   thumbWidth, CellHeight()};
}

CellBox StripGeometry::ThumbBox(int index, int viewY) const {
    const CellBox cell = Cell(index, viewY);
    // The top band is capped at the cell height, so a band taller than the cell leaves the picture
    // a height of 0.
    const int top = std::min(TopBand(), cell.height);
    const int height = std::max(0, cell.height - top - BottomBand());
    return CellBox{cell.x, cell.y + top, cell.width, height};
}

CellBox StripGeometry::TopTextBox(int index, int viewY) const {
    const CellBox cell = Cell(index, viewY);
    return CellBox{cell.x, cell.y, cell.width, std::min(TopBand(), cell.height)};
}

CellBox StripGeometry::BottomTextBox(int index, int viewY) const {
    const CellBox cell = Cell(index, viewY);
    const int height = std::min(BottomBand(), cell.height);
    return CellBox{cell.x, cell.y + cell.height - height, cell.width, height};
}

int StripGeometry::CellAt(int x, int y, int viewY) const {
    const int64_t columns = Columns();
    const int64_t pitchX = int64_t(thumbWidth) + horizBorder;
    const int64_t pitchY = int64_t(CellHeight()) + vertBorder;
    const int64_t cx = int64_t(x) - horizBorder;
    // Adding viewY turns the client y into a content y.
    const int64_t cy = int64_t(y) + viewY - vertBorder;
    if (cx < 0 || cy < 0 || pitchX <= 0 || pitchY <= 0)
        return -1;
    const int64_t column = cx / pitchX;
    const int64_t row = cy / pitchY;
    // A remainder of at least thumbWidth or CellHeight() means the point is on a border between
    // cells.
    if (column >= columns || cx % pitchX >= thumbWidth || cy % pitchY >= CellHeight())
        return -1;
    const int64_t index = row * columns + column;
    return index < count ? static_cast<int>(index) : -1;
}

int StripGeometry::IndexAt(int x, int y, int viewY) const {
    const int64_t cols = Columns();
    // Unlike CellAt, borders are not subtracted, and both pitches are kept at least 1: x 135 with
    // 120 and 10 gives column 1.
    const int64_t pitchX = std::max<int64_t>(1, int64_t(thumbWidth) + horizBorder);
    const int64_t pitchY = std::max<int64_t>(1, int64_t(CellHeight()) + vertBorder);
    const int64_t cx = std::max<int64_t>(0, x);
    const int64_t cy = std::max<int64_t>(0, int64_t(y) + viewY);
    const int64_t column = std::min(cx / pitchX, cols);
    const int64_t row = cy / pitchY;
    // The index is capped at count, so points after the last cell give count.
    return static_cast<int>(std::clamp<int64_t>(column + row * cols, 0, std::max(0, count)));
}

bool StripGeometry::ContainsClientPoint(int x, int y) const {
    return x >= 0 && y >= 0 && x < clientWidth && y < clientHeight;
}

bool StripGeometry::FullyVisible(int index, int viewY) const {
    if (index < 0 || index >= count)
        return false;
    const int64_t left = CellContentX(index);
    const int64_t top = int64_t(CellContentY(index)) - viewY;
    return left >= 0 && top >= 0 && left + thumbWidth <= clientWidth &&
           top + CellHeight() <= clientHeight;
}

}  // namespace kn
