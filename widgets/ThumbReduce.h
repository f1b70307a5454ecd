#pragma once

#include <QImage>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The stored thumbnail of an image: reduced to fit within maxWidth x maxHeight, keeping its
// aspect ratio, with the Lanczos3 filter. Images that already fit are kept at their size.
QImage ReduceToThumbnail(const QImage& image, int maxWidth, int maxHeight);
// The same for a decoded picture, which needs no conversion to be resampled.
TImageBitmap ReduceToThumbnail(TImageBitmap picture, int maxWidth, int maxHeight);

}  // namespace kn
