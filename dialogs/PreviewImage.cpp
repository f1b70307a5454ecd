#include "dialogs/PreviewImage.h"

#include "metadata/ImageParams.h"
#include "platform/codec/ImageCodec.h"
#include "platform/codec/QtBitmap.h"

namespace kn {

QImage LoadPreviewImage(const QString& path) {
    TImageParams params;
    return QImageFromBitmap(LoadImageFile(path.toStdString(), params));
}

}  // namespace kn
