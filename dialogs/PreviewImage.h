#pragma once

#include <QImage>
#include <QString>

namespace kn {

// Decodes the picture of an image file for the dialog's preview through the image codec layer
// (the codec chosen by the extension), turned upright by the EXIF Orientation the file carries,
// so that its size is the upright one. Raises kn::Error naming the file when it cannot be read
// or decoded.
QImage LoadPreviewImage(const QString& path);

}  // namespace kn
