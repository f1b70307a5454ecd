#pragma once

#include <QImage>
#include <QString>

namespace kn {

// Decodes the picture of an image file for the dialog's preview through the image codec layer
// (the codec chosen by the extension). Raises kn::Error naming the file when it cannot be read
// or decoded.
QImage LoadPreviewImage(const QString& path);

}  // namespace kn
