#include "mainwindow/NotebookImages.h"

#include <span>

#include "codec/ImageCodec.h"
#include "codec/JpegRoute.h"
#include "codec/QtBitmap.h"
#include "codec/Thumbnail.h"
#include "mainwindow/ImageFileLoad.h"
#include "mainwindow/logic/ImageListEdits.h"
#include "metadata/JpegWriter.h"
#include "notebook/NotebookImageFile.h"
#include "notebook/NotebookOpen.h"
#include "platform/base/Error.h"
#include "platform/bitmap/Geometry.h"

namespace kn {
namespace {

std::span<const uint8_t> BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

}  // namespace

TNotebookImage LoadNotebookImage(const std::string& path, int thumbnailBox,
                                 TEncodedImageCache& cache) {
    TNotebookJpeg jpeg = ReadNotebookJpeg(path, thumbnailBox);
    TNotebookImage image;
    // Shown upright; the stored bytes and the record keep their Orientation.
    const int orientation = jpeg.Params->Orientation;
    ApplyExifOrientation(jpeg.Thumbnail, orientation);
    image.thumbnail = QImageFromBitmap(jpeg.Thumbnail);
    image.size = UprightSize(jpeg.Params->Width, jpeg.Params->Height, orientation);
    if (image.thumbnail.isNull() || image.size.isEmpty())
        throw NotebookImageDamaged("it holds no picture");
    image.jpegLength = jpeg.JpegLength;
    image.params = std::move(jpeg.Params);
    image.file = cache.Adopt(path);
    return image;
}

QImage DecodeJpegBytes(const QByteArray& encoded) {
    TImageParams params;
    TImageBitmap picture = DecodeJpegImage(BytesOf(encoded), "notebook image", params);
    ApplyExifOrientation(picture, params.Orientation);
    return QImageFromBitmap(picture);
}

TPixelEncoder PixelEncoderOf(const TImageStore& store) {
    return [&store](int index, TByteSink& sink, TImageParams& params) {
        SaveJpegToSink(sink, BitmapFromQImage(store.FullImage(index)), params);
    };
}

NotebookContent NotebookContentOf(const TImageStore& store) {
    const TNotebookModel& notebook = store.Notebook();
    return NotebookContentOf(notebook, PixelEncoderOf(store), [&notebook](int index) {
        // The strip's caption names the image; the staged entry means nothing to the user.
        const std::string& name = notebook.Name(index);
        return FrameCaption(index) + (name.empty() ? "" : " " + name);
    });
}

}  // namespace kn
