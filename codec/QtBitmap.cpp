/*
 * Copies pixels between QImage and TImageBitmap, bringing each QImage into the 8-bit RGB or RGBA
 * byte layout the bitmap uses before copying row by row.
 */
#include "codec/QtBitmap.h"

#include <cstring>
#include <string>

#include "platform/base/Error.h"

namespace kn {

TImageBitmap BitmapFromQImage(const QImage& image) {
    // A null or zero-sized image gives an empty bitmap instead of a zero-sized allocation.
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        return {};
    }
    const bool alpha = image.hasAlphaChannel();
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    TImageBitmap bitmap(source.width(), source.height(),
                        alpha ? TPixelFormat::Rgba32 : TPixelFormat::Rgb24);
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes, so its stride can exceed RowBytes.
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(bitmap.Row(y), source.constScanLine(y), bitmap.RowBytes());
    }
    return bitmap;
}

QImage QImageFromBitmap(const TImageBitmap& bitmap) {
    if (bitmap.Empty()) {
        return {};
    }
    QImage image(bitmap.Width(), bitmap.Height(),
                 bitmap.HasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // QImage gives a null image when it cannot allocate its pixels, and that is reported as an
    // error.
    if (image.isNull()) {
        throw Error("Cannot hold a picture of " + std::to_string(bitmap.Width()) + " x " +
                    std::to_string(bitmap.Height()) + " pixels in memory");
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(image.scanLine(y), bitmap.Row(y), bitmap.RowBytes());
    }
    return image;
}

}  // namespace kn
