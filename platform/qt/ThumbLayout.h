#pragma once

namespace kn {

struct CellBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const CellBox&) const = default;
};

// Geometry of a thumbnail grid, without pixels: cells of a caption band, an upper gap, the
// thumbnail, a bottom gap and a second caption band, laid out in as many columns as fit the
// client width (or a fixed count), with borders between the cells and around them. The vertical
// view position scrolls the grid; it runs from 0 to MaxViewY.
struct ThumbLayout {
    int thumbWidth = 120;
    int thumbHeight = 120;
    int horizBorder = 10;
    int vertBorder = 10;
    int upperGap = 8;
    int bottomGap = 8;
    int topTextHeight = 0;
    int bottomTextHeight = 0;
    int gridWidth = -1;  // columns; -1 takes as many as fit

    int Columns(int clientWidth) const;
    int CellHeight() const;
    int ContentHeight(int count, int clientWidth) const;
    int MaxViewY(int count, int clientWidth, int clientHeight) const;
    int ClampViewY(int viewY, int count, int clientWidth, int clientHeight) const;
    // The whole cell of image `index` in client coordinates at the view position.
    CellBox Cell(int index, int clientWidth, int viewY) const;
    // The thumbnail box inside that cell (thumbWidth x thumbHeight).
    CellBox ThumbBox(int index, int clientWidth, int viewY) const;
    // The image whose cell holds the point, or -1.
    int IndexAt(int x, int y, int count, int clientWidth, int viewY) const;
};

}  // namespace kn
