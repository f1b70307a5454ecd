#pragma once

// Conversions between Qt's QImage and the Qt-free TImageBitmap: the one place where pixels cross
// between the GUI side and the cores.

#include <QImage>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// An Rgba32 bitmap when the image has an alpha channel, else Rgb24. A null image gives an empty
// bitmap. Alpha comes out straight (not premultiplied).
TImageBitmap BitmapFromQImage(const QImage& image);

// A deep copy as QImage::Format_RGB888 (Rgb24) or Format_RGBA8888 (Rgba32, straight alpha); an
// empty bitmap gives a null image.
QImage QImageFromBitmap(const TImageBitmap& bitmap);

}  // namespace kn
