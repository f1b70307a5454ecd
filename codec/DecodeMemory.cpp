#include "codec/DecodeMemory.h"

#include <algorithm>

#include "metadata/JpegReader.h"
#include "platform/probe/JpegLayout.h"

namespace kn {
namespace {

// A decoded picture as the programs keep it: RGB or RGBA bytes.
constexpr uint64_t kKeptBytesPerPixel = 4;

uint64_t Pixels(const TDeclaredPicture& picture) {
    return SaturatingMul(picture.Width, picture.Height);
}

uint64_t Add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Bytes per pixel a route works with while it decodes one picture, beside the pictures kept:
// the decoder's own image and the conversion into a bitmap.
uint64_t WorkingBytesPerPixel(const TDeclaredPicture& picture, TImageFormat format,
                              TImageCodecKind reader) {
    const bool deep = picture.BitsPerSample > 8;
    if (reader == TImageCodecKind::Qt) {
        // Qt's image (64-bit pixels for 16-bit samples; a GIF's canvas beside the frame it
        // paints), then its 32-bit conversion.
        const uint64_t qt = deep ? 8 : 4;
        return (format == TImageFormat::Gif ? 2 * qt : qt) + 4;
    }
    // ImageMagick's pixel cache holds four 16-bit channels; OpenJPEG a 32-bit number for each
    // sample of each component besides.
    uint64_t bytes = 8;
    if (format == TImageFormat::Jpeg2000) {
        bytes += 4 * std::max<uint64_t>(picture.Samples, 1);
    }
    return bytes;
}

}  // namespace

uint64_t DecodeNeedBytes(const TDeclaredPictures& pictures, TImageFormat format,
                         const TDecodeRequest& request) {
    if (pictures.empty()) {
        return 0;
    }
    if (format == TImageFormat::Jpeg) {
        const TDeclaredPicture& frame = pictures.front();
        if (request.JpegEighths >= 1 && request.JpegEighths <= 8)
            return JpegDecodeBytesAtEighths(frame, request.JpegEighths);
        const int denominator =
            request.JpegScaling != nullptr
                ? JpegScaleDenominator(
                      static_cast<int64_t>(std::min<uint64_t>(frame.Width, INT32_MAX)),
                      static_cast<int64_t>(std::min<uint64_t>(frame.Height, INT32_MAX)),
                      *request.JpegScaling)
                : 1;
        return JpegDecodeBytes(frame, denominator);
    }
    const TImageFormatRow* row = ImageFormatRowOf(format);
    const TImageCodecKind reader = row != nullptr ? row->Reader : TImageCodecKind::None;
    // Pictures are decoded in order up to the one asked for; those asked for are kept.
    const size_t last = request.All ? pictures.size() - 1
                                    : std::min(pictures.size() - 1,
                                               static_cast<size_t>(std::max(request.Index, 0)));
    uint64_t kept = 0;
    uint64_t working = 0;
    for (size_t i = 0; i <= last; ++i) {
        const TDeclaredPicture& picture = pictures[i];
        const uint64_t pixels = Pixels(picture);
        working =
            std::max(working, SaturatingMul(pixels, WorkingBytesPerPixel(picture, format, reader)));
        if (request.All || i == last) {
            kept = Add(kept, SaturatingMul(pixels, kKeptBytesPerPixel));
        }
    }
    return Add(kept, working);
}

}  // namespace kn
