/*
 * Reduces an image to fit a maximum box with Lanczos3 resampling, converting a QImage to the
 * bitmap form and back. Null, empty or already fitting images come back unchanged, never enlarged.
 */
#include "widgets/ThumbReduce.h"

#include <algorithm>
#include <cmath>

#include "codec/QtBitmap.h"
#include "platform/bitmap/Resample.h"

namespace kn {

namespace {

bool Fits(int width, int height, int maxWidth, int maxHeight) {
    return width <= maxWidth && height <= maxHeight;
}

TImageBitmap Reduced(const TImageBitmap& picture, int maxWidth, int maxHeight) {
    // The smaller ratio decides: 400 x 200 into 120 x 120 scales by min(0.3, 0.6) = 0.3, giving
    // 120 x 60.
    const double scale =
        std::min(double(maxWidth) / picture.Width(), double(maxHeight) / picture.Height());
    // At least one pixel, so a 10000 x 10 strip does not round its height to 0.
    const int width = std::max(1, int(std::nearbyint(picture.Width() * scale)));
    const int height = std::max(1, int(std::nearbyint(picture.Height() * scale)));
    return Resample(picture, width, height, rfLanczos3);
}

}  // namespace

QImage ReduceToThumbnail(const QImage& image, int maxWidth, int maxHeight) {
    if (image.isNull() || Fits(image.width(), image.height(), maxWidth, maxHeight))
        return image;
    return QImageFromBitmap(Reduced(BitmapFromQImage(image), maxWidth, maxHeight));
}

TImageBitmap ReduceToThumbnail(TImageBitmap picture, int maxWidth, int maxHeight) {
    if (picture.Empty() || Fits(picture.Width(), picture.Height(), maxWidth, maxHeight))
        return picture;
    return Reduced(picture, maxWidth, maxHeight);
}

}  // namespace kn
