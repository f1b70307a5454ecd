#include "mainwindow/NotebookImages.h"

#include <span>

#include "codec/ImageCodec.h"
#include "codec/JpegRoute.h"
#include "codec/QtBitmap.h"
#include "codec/Thumbnail.h"
#include "mainwindow/ImageFileLoad.h"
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

bool IsJpegData(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

void WriteNotebookImage(const TImageStore& store, int index, const std::string& path,
                        const std::string& shownName) {
    TAtomicFileSink sink(path);
    WriteNotebookImageInto(store, index, sink, shownName);
    sink.Commit();
}

void WriteNotebookImageInto(const TImageStore& store, int index, TByteSink& sink,
                            const std::string& name) {
    TImageParams params;
    params.CopyAllFrom(store.Params(index));
    if (const auto file = store.EncodedFile(index)) {
        WriteJpegFileInto(file->Path(), sink, name, params);
        return;
    }
    const std::vector<uint8_t> encoded = store.Notebook().Source(index).Read();
    if (IsJpegData(encoded)) {
        WriteJpegBytesInto(encoded, sink, name, params);
        return;
    }
    try {
        // The pixels are upright already: a tag saying otherwise would turn them again.
        if (params.Orientation > 1)
            params.SetOrientation(1);
        SaveJpegToSink(sink, BitmapFromQImage(store.FullImage(index)), params);
    } catch (const Error& e) {
        throw Error("Cannot save \"" + name + "\": " + e.what());
    }
}

}  // namespace kn
