#pragma once

namespace kn {

struct CellBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const CellBox&) const = default;
};

// Geometry of a thumbnail grid, without pixels: cells of thumbWidth x thumbHeight laid out in as
// many columns as fit the client width (or a fixed count), with borders between the cells and
// around them. A cell holds everything of its image: a caption band at its top, the picture, and
// a caption band at its bottom; each band is as high as its caption's text or its gap, whichever
// is more, and the picture fits in what is left between them. The vertical view position
// scrolls the grid; it runs from 0 to MaxViewY.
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
    int CellHeight() const { return thumbHeight; }
    int TopBand() const;
    int BottomBand() const;
    int ContentHeight(int count, int clientWidth) const;
    int MaxViewY(int count, int clientWidth, int clientHeight) const;
    int ClampViewY(int viewY, int count, int clientWidth, int clientHeight) const;
    // The whole cell of image `index` in client coordinates at the view position.
    CellBox Cell(int index, int clientWidth, int viewY) const;
    // The box the picture is fitted into: the cell between its two caption bands.
    CellBox ThumbBox(int index, int clientWidth, int viewY) const;
    CellBox TopTextBox(int index, int clientWidth, int viewY) const;
    CellBox BottomTextBox(int index, int clientWidth, int viewY) const;
    // The image whose cell holds the point, or -1.
    int IndexAt(int x, int y, int count, int clientWidth, int viewY) const;
};

}  // namespace kn
