#include "dialogs/PreviewImage.h"

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/Geometry.h"

namespace kn {

QImage LoadPreviewImage(const QString& path) {
    TImageParams params;
    TImageBitmap picture = LoadImageFile(path.toStdString(), params);
    // As the strip and the preview show it: a photo taken on its side stands upright.
    ApplyExifOrientation(picture, params.Orientation);
    return QImageFromBitmap(picture);
}

}  // namespace kn
