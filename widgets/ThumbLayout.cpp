/*
 * Computes the pixel boxes of a thumbnail grid from the layout fields, the client width and the
 * view position. Cells come from the column count, the picture and caption boxes are cut from a
 * cell, and IndexAt inverts the cell arithmetic.
 */
#include "widgets/ThumbLayout.h"

#include <algorithm>
#include <cstdint>

namespace kn {

int ThumbLayout::Columns(int clientWidth) const {
    if (gridWidth > 0)
        return gridWidth;
    // With the defaults and a width of 400: (400 - 10) / 130 = 3 columns; a width too narrow for
    // one cell still yields 1.
    return std::max(1, (clientWidth - horizBorder) / (thumbWidth + horizBorder));
}

int ThumbLayout::TopBand() const {
    return std::max(upperGap, topTextHeight);
}

int ThumbLayout::BottomBand() const {
    return std::max(bottomGap, bottomTextHeight);
}

int ThumbLayout::ContentHeight(int count, int clientWidth) const {
    if (count <= 0)
        return 0;
    const int64_t columns = Columns(clientWidth);
    // Rounds up: 7 images in 3 columns take 3 rows, so 10 + 3 * 130 = 400 pixels; the 64-bit math
    // and the cap keep huge counts from overflowing int.
    const int64_t rows = (count + columns - 1) / columns;
    return static_cast<int>(
        std::min<int64_t>(INT32_MAX, vertBorder + rows * (int64_t(CellHeight()) + vertBorder)));
}

int ThumbLayout::MaxViewY(int count, int clientWidth, int clientHeight) const {
    return std::max(0, ContentHeight(count, clientWidth) - clientHeight);
}

int ThumbLayout::ClampViewY(int viewY, int count, int clientWidth, int clientHeight) const {
    return std::clamp(viewY, 0, MaxViewY(count, clientWidth, clientHeight));
}

CellBox ThumbLayout::Cell(int index, int clientWidth, int viewY) const {
    const int columns = Columns(clientWidth);
    const int column = index % columns;
    const int row = index / columns;
    return CellBox{horizBorder + column * (thumbWidth + horizBorder),
                   vertBorder + row * (CellHeight() + vertBorder) - viewY, thumbWidth,
                   CellHeight()};
}

CellBox ThumbLayout::ThumbBox(int index, int clientWidth, int viewY) const {
    const CellBox cell = Cell(index, clientWidth, viewY);
    // Bands come out of the cell's own height: 16-pixel bands leave a 120-high cell an 88-high
    // picture, and bands taller than the cell leave height 0.
    const int top = std::min(TopBand(), cell.height);
    const int height = std::max(0, cell.height - top - BottomBand());
    return CellBox{cell.x, cell.y + top, cell.width, height};
}

CellBox ThumbLayout::TopTextBox(int index, int clientWidth, int viewY) const {
    const CellBox cell = Cell(index, clientWidth, viewY);
    return CellBox{cell.x, cell.y, cell.width, std::min(TopBand(), cell.height)};
}

CellBox ThumbLayout::BottomTextBox(int index, int clientWidth, int viewY) const {
    const CellBox cell = Cell(index, clientWidth, viewY);
    const int height = std::min(BottomBand(), cell.height);
    return CellBox{cell.x, cell.y + cell.height - height, cell.width, height};
}

int ThumbLayout::IndexAt(int x, int y, int count, int clientWidth, int viewY) const {
    const int columns = Columns(clientWidth);
    const int pitchX = thumbWidth + horizBorder;
    const int pitchY = CellHeight() + vertBorder;
    const int cx = x - horizBorder;
    const int cy = y + viewY - vertBorder;
    // Checked before dividing, because integer division truncates toward zero and a point just
    // left of or above the grid would otherwise land in column or row 0.
    if (cx < 0 || cy < 0)
        return -1;
    const int column = cx / pitchX;
    const int row = cy / pitchY;
    // x = 135 gives cx = 125, and 125 % 130 >= 120 puts the point in the border after column 0, so
    // -1.
    if (column >= columns || cx % pitchX >= thumbWidth || cy % pitchY >= CellHeight())
        return -1;
    const long long index = static_cast<long long>(row) * columns + column;
    return index < count ? static_cast<int>(index) : -1;
}

}  // namespace kn
