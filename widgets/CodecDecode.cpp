#include "widgets/CodecDecode.h"

#include <cstdint>
#include <span>

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "platform/bitmap/Geometry.h"

namespace kn {

TDecodeFunction CodecDecodeFunction(TImageFormat format, std::string name, int32_t index) {
    return [format, name = std::move(name), index](const QByteArray& encoded) {
        TImageParams scratch;
        scratch.SetLoadIndex(index);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(encoded.constData()),
                                             static_cast<size_t>(encoded.size()));
        // The pixels leave here as the user sees them: upright by the file's EXIF Orientation,
        // whose tag stays in the stored bytes.
        TImageBitmap picture = LoadImageBytes(bytes, format, name, scratch);
        ApplyExifOrientation(picture, scratch.Orientation);
        return QImageFromBitmap(picture);
    };
}

TReducedDecodeFunction CodecReducedDecodeFunction(TImageFormat format, std::string name) {
    if (format != TImageFormat::Jpeg)
        return {};
    return [name = std::move(name)](const QByteArray& encoded, int eighths) {
        TImageParams scratch;
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(encoded.constData()),
                                             static_cast<size_t>(encoded.size()));
        TImageBitmap picture = LoadJpegBytesAtEighths(bytes, name, eighths, scratch);
        ApplyExifOrientation(picture, scratch.Orientation);
        return QImageFromBitmap(picture);
    };
}

}  // namespace kn
