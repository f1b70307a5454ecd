#include "widgets/ThumbReduce.h"

#include <algorithm>
#include <cmath>

#include "codec/QtBitmap.h"
#include "platform/bitmap/Resample.h"

namespace kn {

QImage ReduceToThumbnail(const QImage& image, int maxWidth, int maxHeight) {
    if (image.isNull() || (image.width() <= maxWidth && image.height() <= maxHeight))
        return image;
    const double scale =
        std::min(double(maxWidth) / image.width(), double(maxHeight) / image.height());
    const int width = std::max(1, int(std::nearbyint(image.width() * scale)));
    const int height = std::max(1, int(std::nearbyint(image.height() * scale)));
    return QImageFromBitmap(Resample(BitmapFromQImage(image), width, height, rfLanczos3));
}

}  // namespace kn
