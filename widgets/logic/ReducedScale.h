#pragma once

// How large a picture must be decoded to be shown fitted into a view: the view is filled from a
// stand-in decoded at a reduced scale, never from one smaller than what it shows.

#include <cstdint>

namespace kn {

struct TPixelSize {
    int64_t Width = 0;
    int64_t Height = 0;
};

// The size of a width x height picture fitted into a box x boxHeight view, aspect ratio kept,
// rounded up; never larger than the picture (a small picture is shown enlarged from itself).
// Zero when the picture or the box is empty.
TPixelSize FittedSize(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight);

// The reduced scale, in eighths (1 to 8, the scales the JPEG decoder offers), at which a
// width x height picture is decoded for a view of boxWidth x boxHeight: the smallest whose
// decoded size (each side times eighths/8, rounded up) is not below the fitted size on either
// side. 8 (full size) for an empty box or picture.
int ReducedScaleEighths(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight);

// Whether a stand-in of standInWidth x standInHeight is at least what a view of
// boxWidth x boxHeight shows of a width x height picture.
bool StandInCovers(int64_t standInWidth, int64_t standInHeight, int64_t width, int64_t height,
                   int64_t boxWidth, int64_t boxHeight);

}  // namespace kn
