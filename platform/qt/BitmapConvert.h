#pragma once

#include <QImage>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// Between Qt's images and our pixel buffer: Rgba32 when the image has an alpha channel, Rgb24
// otherwise. A null image and an empty bitmap correspond.
TImageBitmap ToImageBitmap(const QImage& image);
QImage ToQImage(const TImageBitmap& bitmap);

}  // namespace kn
