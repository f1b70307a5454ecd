#include "widgets/CodecDecode.h"

#include <cstdint>
#include <span>

#include "codec/WalledDecode.h"

namespace kn {
namespace {

std::span<const uint8_t> BytesOf(const QByteArray& encoded) {
    return {reinterpret_cast<const uint8_t*>(encoded.constData()),
            static_cast<size_t>(encoded.size())};
}

// The pixels leave here as the user sees them: upright by the file's EXIF Orientation, whose tag
// stays in the stored bytes. Big pictures stay in the memory the decode helper answered in.
QImage Decode(const QByteArray& encoded, TImageFormat format, const std::string& name,
              TPictureRequest request) {
    request.Upright = true;
    return DecodeBehindWall(TWallSource::Memory(BytesOf(encoded)), format, name, request)
        .Pictures.front()
        .Image;
}

}  // namespace

TDecodeFunction CodecDecodeFunction(TImageFormat format, std::string name, int32_t index) {
    return [format, name = std::move(name), index](const QByteArray& encoded) {
        TPictureRequest request;
        request.Index = index;
        return Decode(encoded, format, name, request);
    };
}

TReducedDecodeFunction CodecReducedDecodeFunction(TImageFormat format, std::string name) {
    if (format != TImageFormat::Jpeg)
        return {};
    return [name = std::move(name)](const QByteArray& encoded, int eighths) {
        TPictureRequest request;
        request.Eighths = eighths;
        return Decode(encoded, TImageFormat::Jpeg, name, request);
    };
}

}  // namespace kn
