#include "dialogs/PreviewImage.h"

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "metadata/ImageParams.h"

namespace kn {

QImage LoadPreviewImage(const QString& path) {
    TImageParams params;
    return QImageFromBitmap(LoadImageFile(path.toStdString(), params));
}

}  // namespace kn
