#pragma once

namespace kn {

struct CellBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const CellBox&) const = default;
};

// The geometry of a grid of thumbnails, without pixels: cells of thumbWidth x thumbHeight in
// `gridWidth` columns (-1: as many as fit the client width), with borders between the cells and
// around them; the first cell's top-left corner is at (horizBorder, vertBorder) of the content.
// A cell holds everything of its image: a caption band at its top, the picture, and a caption
// band at its bottom; each band is as high as its caption's text or its gap, whichever is more,
// and the picture fits in what is left between them. The grid scrolls vertically only; its view
// position runs from 0 to MaxViewY. The thumbnail view draws and hit-tests its cells with it,
// and the strip's drag and scroll rules take their targets from it.
struct StripGeometry {
    // Settings.
    int thumbWidth = 120;
    int thumbHeight = 120;
    int horizBorder = 10;
    int vertBorder = 10;
    int upperGap = 8;
    int bottomGap = 8;
    int topTextHeight = 0;
    int bottomTextHeight = 0;
    int gridWidth = -1;
    // The view it is taken from.
    int clientWidth = 0;
    int clientHeight = 0;
    int count = 0;  // images

    // As many columns as fit a client width, at least one.
    int ColumnsThatFit(int width) const;
    // The columns shown: gridWidth when it is set, else as many as fit the client width.
    int Columns() const;
    int CellHeight() const { return thumbHeight; }
    int TopBand() const;
    int BottomBand() const;

    int ContentHeight() const;
    int MaxViewY() const;
    int ClampViewY(int viewY) const;
    // The top-left corner of cell `index` in content coordinates; index may be `count`, the
    // free place after the last cell.
    int CellContentX(int index) const;
    int CellContentY(int index) const;

    // The whole cell of image `index` in client coordinates at the view position.
    CellBox Cell(int index, int viewY) const;
    // The box the picture is fitted into: the cell between its two caption bands.
    CellBox ThumbBox(int index, int viewY) const;
    CellBox TopTextBox(int index, int viewY) const;
    CellBox BottomTextBox(int index, int viewY) const;
    // The image whose cell holds the client point, or -1 (a border, or past the last image).
    int CellAt(int x, int y, int viewY) const;

    // The image under a client point at a view position as a drop sees it, counted in whole
    // pitches from the content's top-left corner: the column is x div (thumbWidth +
    // horizBorder), at most the column count; the row is (y + viewY) div (cellHeight +
    // vertBorder); the index is column + row x columns, at most the image count, so that a
    // point after the last thumbnail gives `count`. Points left of or above the content count
    // as in the first column or row.
    int IndexAt(int x, int y, int viewY) const;

    bool ContainsClientPoint(int x, int y) const;

    // Whether the whole cell of an image lies inside the client area.
    bool FullyVisible(int index, int viewY) const;
};

}  // namespace kn
