#pragma once

// Resampling a bitmap to a new size.
//
// The filters run as two separable passes (rows of the picture, then columns, or the other way
// round, whichever costs less) with weights precomputed once per output row and column in 14-bit
// fixed point that sum to exactly one, so a flat colour stays exactly flat. Samples beyond the
// edges take the colour of the edge (clamped). When reducing, the smoothing filters widen with
// the reduction so that every source pixel counts.
//
// Rgba32 bitmaps are resampled with premultiplied alpha, so the colour of transparent pixels
// does not bleed into their visible neighbours; a bitmap whose alpha is the same everywhere is
// resampled channel by channel, which gives the same result without the rounding of the
// premultiplication.

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

enum TResampleFilter : int {
    rfNone = 0,        // nearest: every output pixel has the colour of one source pixel
    rfTriangle = 1,    // linear (tent) filter
    rfLanczos3 = 5,    // sinc(x) * sinc(x / 3) for |x| < 3: sharp, for thumbnails and zoom
    rfFastLinear = 9,  // linear interpolation between the two nearest pixels, never widened
};

// The size Resample gives for a request: -1 on one side keeps the aspect ratio (that side is
// rounded half to even and is at least 1). Throws kn::Error for both sides -1, a side below -1,
// an empty source, or a result larger than a bitmap may be.
struct TBitmapSize {
    int width = 0;
    int height = 0;
};
TBitmapSize ResampledSize(int sourceWidth, int sourceHeight, int width, int height);

// A new bitmap of the requested size (see ResampledSize) and the source's pixel format. A
// request of 0 for a side gives an empty bitmap.
TImageBitmap Resample(const TImageBitmap& source, int width, int height, TResampleFilter filter);

// The fitted size of a `width` x `height` picture in a `box` x `box` square: aspect ratio kept
// (the short side rounded half to even), each side at least 1, never larger than the picture.
struct TThumbnailSize {
    int Width = 0;
    int Height = 0;
};
TThumbnailSize FitThumbnail(int width, int height, int box);

// The picture fitted into `box` x `box` with the Lanczos3 filter, as the programs' thumbnails
// are; a picture that fits already is returned as it is.
TImageBitmap FitIntoBox(TImageBitmap picture, int box);

}  // namespace kn
