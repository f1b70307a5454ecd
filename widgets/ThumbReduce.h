#pragma once

#include <QImage>

namespace kn {

// The stored thumbnail of an image: reduced to fit within maxWidth x maxHeight, keeping its
// aspect ratio, with the Lanczos3 filter. Images that already fit are kept at their size.
QImage ReduceToThumbnail(const QImage& image, int maxWidth, int maxHeight);

}  // namespace kn
