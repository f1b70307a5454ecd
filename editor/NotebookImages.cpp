/*
 * Carries notebook images between JPEG files and the image store. LoadNotebookImage reads a staged
 * file's bytes, metadata and thumbnail into a TNotebookImage. DecodeJpegBytes decodes stored bytes
 * back into full pixels. WriteNotebookImage writes an image back out: it rewrites only the
 * metadata segments when the stored bytes are JPEG, and encodes the full pixels otherwise.
 */
#include "editor/NotebookImages.h"

#include <span>

#include "metadata/JpegWriter.h"
#include "platform/base/Error.h"
#include "platform/codec/ImageCodec.h"
#include "platform/codec/JpegRoute.h"
#include "platform/codec/Thumbnail.h"
#include "platform/codec/QtBitmap.h"

namespace kn {
namespace {

std::span<const uint8_t> BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

}  // namespace

TNotebookImage LoadNotebookImage(const std::string& path, int thumbnailBox) {
    TNotebookImage image;
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // fromRawData wraps the vector's bytes without copying them; the copy is made only once the
    // check passes.
    if (!IsJpegData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()))))
        throw Error("Cannot open the image \"" + path + "\": it is not a JPEG file");
    image.encoded = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
    const TImageBitmap thumbnail = LoadThumbnailFile(path, thumbnailBox, *image.params);
    image.thumbnail = QImageFromBitmap(thumbnail);
    image.size = QSize(image.params->Width, image.params->Height);
    // A null thumbnail or a zero width or height from the metadata counts as no picture.
    if (image.thumbnail.isNull() || image.size.isEmpty())
        throw Error("Cannot open the image \"" + path + "\": it holds no picture");
    return image;
}

QImage DecodeJpegBytes(const QByteArray& encoded) {
    TImageParams params;
    return QImageFromBitmap(DecodeJpegImage(BytesOf(encoded), "notebook image", params));
}

bool IsJpegData(const QByteArray& bytes) {
    // Needs at least three bytes: FF D8 followed by FF, the start of the next marker.
    return bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
           static_cast<uint8_t>(bytes[1]) == 0xD8 && static_cast<uint8_t>(bytes[2]) == 0xFF;
}

void WriteNotebookImage(const TImageStore& store, int index, const std::string& path) {
    TImageParams params;
    // The record is copied, so writing the file leaves the store's params unchanged.
    params.CopyAllFrom(store.FullParams(index));
    const QByteArray encoded = store.Encoded(index);
    if (IsJpegData(encoded)) {
        RewriteJpegFileSegments(BytesOf(encoded), path, params);
        return;
    }
    SaveJpegFile(path, BitmapFromQImage(store.FullImage(index)), params);
}

}  // namespace kn
