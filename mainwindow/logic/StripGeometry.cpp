/*
 * Does the strip's layout arithmetic: columns that fit, content height and scroll range, cell
 * corners, the index under a point and full visibility. Products are computed in int64_t and
 * clamped back to int, so large counts or sizes saturate instead of wrapping. A column count of 0
 * or less counts as one.
 */
#include "mainwindow/logic/StripGeometry.h"

#include <algorithm>
#include <cstdint>

namespace kn {

namespace {

int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int StripGeometry::ColumnsThatFit(int width) const {
    const int pitch = thumbWidth + horizBorder;
    if (pitch <= 0)
        return 1;
    // Example: width 400, thumbWidth 120 and horizBorder 10 give (400 - 10) / 130 = 3 columns.
    return std::max(1, (width - horizBorder) / pitch);
}

int StripGeometry::ContentHeight() const {
    if (count <= 0)
        return 0;
    const int64_t cols = std::max(1, columns);
    // Rows round up: 7 images in 3 columns take 3 rows, and with the default sizes the height is
    // 10 + 3 x 130 = 400.
    const int64_t rows = (count + cols - 1) / cols;
    return ClampToInt(vertBorder + rows * (int64_t(cellHeight) + vertBorder));
}

int StripGeometry::MaxViewY() const {
    // Content shorter than the client area gives 0, so the strip cannot scroll.
    return std::max(0, ContentHeight() - clientHeight);
}

int StripGeometry::ClampViewY(int viewY) const {
    return std::clamp(viewY, 0, MaxViewY());
}

int StripGeometry::CellContentX(int index) const {
    const int cols = std::max(1, columns);
    // Example with the default sizes and 3 columns: index 4 sits in column 1 and row 1, so both
    // corners are 10 + 130 = 140.
    return ClampToInt(horizBorder + int64_t(index % cols) * (int64_t(thumbWidth) + horizBorder));
}

int StripGeometry::CellContentY(int index) const {
    const int cols = std::max(1, columns);
    return ClampToInt(vertBorder + int64_t(index / cols) * (int64_t(cellHeight) + vertBorder));
}

int StripGeometry::IndexAt(int x, int y, int viewY) const {
    const int64_t cols = std::max(1, columns);
    const int64_t pitchX = std::max<int64_t>(1, int64_t(thumbWidth) + horizBorder);
    const int64_t pitchY = std::max<int64_t>(1, int64_t(cellHeight) + vertBorder);
    const int64_t cx = std::max<int64_t>(0, x);
    const int64_t cy = std::max<int64_t>(0, int64_t(y) + viewY);
    // The column may equal cols: with 3 columns a point right of the last column in row 0 gives
    // index 3, the first cell of the next row.
    const int64_t column = std::min(cx / pitchX, cols);
    const int64_t row = cy / pitchY;
    // Clamping to count makes every point below or after the last thumbnail give count.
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
    // The sums stay in 64 bits, so a cell near the int limit cannot wrap into view.
    return left >= 0 && top >= 0 && left + thumbWidth <= clientWidth &&
           top + cellHeight <= clientHeight;
}

InsertionLine InsertionLineAt(const StripGeometry& geometry, int target, int viewY) {
    const int x0 = geometry.CellContentX(target);
    const int y0 = ClampToInt(int64_t(geometry.CellContentY(target)) - viewY);
    return {target, ClampToInt(int64_t(x0) + 10),
            ClampToInt(int64_t(x0) + geometry.thumbWidth - 10), y0};
}

}  // namespace kn
