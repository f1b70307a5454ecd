#pragma once

// The printed page as a picture: one page pixel stands for ten units of the page setup (0.1 mm
// with sizes in hundredths of a millimetre). The page is filled with the paper colour and the
// image, resized by a size mode, is drawn unscaled at one of nine places within the margins.

#include <optional>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The page setup in its own units: hundredths of a millimetre. A4 with margins of 25 mm.
struct TPageSetup {
    int PageWidth = 21000;
    int PageHeight = 29700;
    int MarginLeft = 2500;
    int MarginTop = 2500;
    int MarginRight = 2500;
    int MarginBottom = 2500;
    bool operator==(const TPageSetup&) const = default;
};

// Margins in page pixels.
struct TPageMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TPageMargins&) const = default;
};

// The page setup's margins, each divided by 10 (truncated).
TPageMargins PageMarginsOf(const TPageSetup& setup);

// How the image is resized: the item indices of the size choice. Any other value leaves the
// image at its own size.
enum TPrintSizeMode : int {
    psNormal = 0,     // a tenth of the image's pixel width, height by the aspect ratio
    psFitToPage = 1,  // as large as the printable area allows, aspect ratio kept
    psStretch = 2,    // the printable area exactly
};

// Where the image stands in the printable area; psNone draws no image at all.
enum class TPrintPosition {
    None,
    LeftTop,
    Top,
    RightTop,
    Left,
    Center,
    Right,
    LeftBottom,
    Bottom,
    RightBottom,
};

// The arithmetic of one page: its size, its margins, the resized image's size and top-left
// corner (which may lie partly or wholly off the page: the page cuts it).
struct TPagePlan {
    int PageWidth = 0;
    int PageHeight = 0;
    TPageMargins Margins;
    int ImageWidth = 0;
    int ImageHeight = 0;
    int X = 0;
    int Y = 0;
    bool DrawsImage = false;
    bool operator==(const TPagePlan&) const = default;
};

// Plans the page for an image of `imageWidth` x `imageHeight` pixels (both at least 1). Page
// sides and the printable area are at least one pixel, so margins as large as the page give a
// page without room rather than a negative size, and "Normal" on an image narrower than ten
// pixels keeps one pixel of it.
TPagePlan PlanPage(const TPageSetup& setup, int imageWidth, int imageHeight, int sizeMode,
                   TPrintPosition position);

// The composed page: paper colour, and the image resized with linear interpolation and drawn
// where the plan puts it (an image with alpha is blended over the paper). An empty image gives
// the plain paper.
TImageBitmap ComposePage(const TImageBitmap& image, const TPageSetup& setup, int sizeMode,
                         TPrintPosition position, TRgba paper);

// The margin rectangle drawn over a page shown in a view: the view is `viewWidth` x
// `viewHeight`, the page is drawn centred at `offsetX`, `offsetY` and `pageWidth` page pixels
// wide. Edges are rounded to the nearest pixel; right and bottom lie just outside the rectangle.
// None when the page is shown with no width.
struct TViewRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TViewRect&) const = default;
};
std::optional<TViewRect> MarginRectInView(const TPageMargins& margins, double offsetX,
                                          double offsetY, int viewWidth, int viewHeight,
                                          int pageWidth);

}  // namespace kn
