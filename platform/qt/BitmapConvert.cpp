/*
 * Copies pixels between QImage and TImageBitmap, first converting a Qt image to packed RGBA8888 or
 * RGB888 so each row matches the bitmap's Rgba32 or Rgb24 layout.
 */
#include "platform/qt/BitmapConvert.h"

#include <cstring>

namespace kn {

TImageBitmap ToImageBitmap(const QImage& image) {
    if (image.isNull())
        return TImageBitmap();
    const bool alpha = image.hasAlphaChannel();
    const QImage packed =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    TImageBitmap bitmap(packed.width(), packed.height(),
                        alpha ? TPixelFormat::Rgba32 : TPixelFormat::Rgb24);
    // Row by row because Qt pads each scanline to four bytes, so image rows need not lie back to
    // back.
    for (int y = 0; y < packed.height(); ++y)
        std::memcpy(bitmap.Row(y), packed.constScanLine(y), bitmap.RowBytes());
    return bitmap;
}

QImage ToQImage(const TImageBitmap& bitmap) {
    if (bitmap.Empty())
        return QImage();
    QImage image(bitmap.Width(), bitmap.Height(),
                 bitmap.HasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.Row(y), bitmap.RowBytes());
    return image;
}

}  // namespace kn
