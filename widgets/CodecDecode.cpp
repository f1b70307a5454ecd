#include "widgets/CodecDecode.h"

#include <cstdint>
#include <span>

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"

namespace kn {

TDecodeFunction CodecDecodeFunction(TImageFormat format, std::string name, int32_t index) {
    return [format, name = std::move(name), index](const QByteArray& encoded) {
        TImageParams scratch;
        scratch.SetLoadIndex(index);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(encoded.constData()),
                                             static_cast<size_t>(encoded.size()));
        return QImageFromBitmap(LoadImageBytes(bytes, format, name, scratch));
    };
}

}  // namespace kn
