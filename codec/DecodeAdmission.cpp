#include "codec/DecodeAdmission.h"

#include <algorithm>
#include <climits>

#include "platform/base/Error.h"
#include "platform/probe/JpegLayout.h"

namespace kn {
namespace {

// A picture as the decoders hand it out: RGB or RGBA bytes.
constexpr uint64_t kKeptBytesPerPixel = 4;

uint64_t Add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t Pixels(const TDeclaredPicture& picture) {
    return SaturatingMul(picture.Width, picture.Height);
}

uint64_t CeilDiv(uint64_t a, uint64_t b) {
    return a / b + (a % b != 0);
}

// Pixels of a picture at eighths/8 of its size, each side rounded up as libjpeg rounds it.
uint64_t PixelsAtEighths(const TDeclaredPicture& picture, int32_t eighths) {
    const uint64_t e = static_cast<uint64_t>(std::clamp(eighths, 1, 8));
    return SaturatingMul(CeilDiv(SaturatingMul(picture.Width, e), 8),
                         CeilDiv(SaturatingMul(picture.Height, e), 8));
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

// The pictures a request decodes, in order: up to the one asked for, or the first MaxPictures.
size_t DecodedCount(const TDeclaredPictures& pictures, const TPictureRequest& request) {
    if (request.All)
        return std::min(pictures.size(), static_cast<size_t>(std::max(request.MaxPictures, 1)));
    return std::min(pictures.size(), static_cast<size_t>(std::max(request.Index, 0)) + 1);
}

// The bytes of the copies handed back: each picture delivered (fitted into the box, or whole),
// and the preview's picture.
uint64_t AnswerBytes(uint64_t deliveredPixels, size_t delivered, uint64_t previewPixels,
                     const TPictureRequest& request) {
    const uint64_t pictures =
        request.Box > 0
            ? SaturatingMul(SaturatingMul(uint64_t(request.Box), uint64_t(request.Box)), delivered)
            : deliveredPixels;
    return SaturatingMul(Add(pictures, previewPixels), kKeptBytesPerPixel);
}

TDecodeNeed JpegNeed(const TDeclaredPicture& frame, const TPictureRequest& request) {
    const uint64_t pixels = PixelsAtEighths(frame, request.Eighths);
    uint64_t working = JpegDecodeBytesAtEighths(frame, request.Eighths);
    uint64_t preview = 0;
    if (request.PreviewEighths > 0) {
        preview = PixelsAtEighths(frame, request.PreviewEighths);
        working = std::max(working, JpegDecodeBytesAtEighths(frame, request.PreviewEighths));
    }
    return {Add(working, AnswerBytes(pixels, 1, preview, request)), Pixels(frame)};
}

TDecodeNeed PicturesNeed(const TDeclaredPictures& pictures, TImageFormat format,
                         const TPictureRequest& request) {
    const TImageFormatRow* row = ImageFormatRowOf(format);
    const TImageCodecKind reader = row != nullptr ? row->Reader : TImageCodecKind::None;
    const size_t count = DecodedCount(pictures, request);
    uint64_t kept = 0;
    uint64_t working = 0;
    uint64_t decoded = 0;
    for (size_t i = 0; i < count; ++i) {
        const TDeclaredPicture& picture = pictures[i];
        const uint64_t pixels = Pixels(picture);
        decoded = Add(decoded, pixels);
        working =
            std::max(working, SaturatingMul(pixels, WorkingBytesPerPixel(picture, format, reader)));
        if (request.All || i + 1 == count)
            kept = Add(kept, pixels);
    }
    const uint64_t preview = request.PreviewEighths > 0 ? Pixels(pictures[count - 1]) : 0;
    const uint64_t held = Add(SaturatingMul(kept, kKeptBytesPerPixel), working);
    return {Add(held, AnswerBytes(kept, request.All ? count : 1, preview, request)), decoded};
}

void CheckCap(const TDeclaredPicture& picture, const std::string& name) {
    // A size the decoder will refuse itself (no pixels) is left to it.
    if (picture.Width > 0 && picture.Height > 0) {
        CheckDeclaredSize(static_cast<int64_t>(std::min<uint64_t>(picture.Width, INT32_MAX)),
                          static_cast<int64_t>(std::min<uint64_t>(picture.Height, INT32_MAX)),
                          name);
    }
}

TDecodeNeed StateNeed(const TDeclaredPictures& pictures, uint64_t fileBytes, TImageFormat format,
                      const std::string& name, const TPictureRequest& request) {
    const size_t count = DecodedCount(pictures, request);
    if (request.All) {
        uint64_t total = 0;
        for (size_t i = 0; i < count; ++i) {
            CheckCap(pictures[i], name);
            total = Add(total, Pixels(pictures[i]));
        }
        if (total > static_cast<uint64_t>(kMaxImagePixels)) {
            throw Error("Cannot load \"" + name + "\": its pictures together are too large (" +
                        std::to_string(count) + " pictures of " + std::to_string(total) +
                        " pixels; at most " + std::to_string(kMaxImagePixels) +
                        " pixels are loaded)");
        }
    } else if (static_cast<size_t>(std::max(request.Index, 0)) < pictures.size()) {
        CheckCap(pictures[static_cast<size_t>(std::max(request.Index, 0))], name);
    }
    if (const auto problem = DeclaredBytesProblem(pictures, fileBytes)) {
        throw Error("Cannot load \"" + name + "\": the file is damaged (" + *problem + ")");
    }
    if (count == 0)
        return {};
    TDecodeNeed need = format == TImageFormat::Jpeg ? JpegNeed(pictures.front(), request)
                                                    : PicturesNeed(pictures, format, request);
    // The decode holds the file's bytes while it reads them.
    need.Bytes = Add(need.Bytes, fileBytes);
    CheckDecodeBudget(name, need.Bytes);
    return need;
}

}  // namespace

void CheckDeclaredSize(int64_t width, int64_t height, const std::string& name) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw Error("Cannot load \"" + name + "\": the picture has no pixels (" + size + ")");
    }
    if (width > TImageBitmap::kMaxSide || height > TImageBitmap::kMaxSide ||
        width * height > kMaxImagePixels) {
        throw Error("Cannot load \"" + name + "\": the picture is too large (" + size +
                    " pixels; at most " + std::to_string(kMaxImagePixels) + " pixels are loaded)");
    }
}

TDeclaredPictures ProbeDeclaredPictures(std::span<const uint8_t> bytes, TImageFormat format) {
    switch (format) {
        case TImageFormat::Bmp:
            return ProbeBmp(bytes);
        case TImageFormat::Png:
            return ProbePng(bytes);
        case TImageFormat::Gif:
            return ProbeGif(bytes);
        case TImageFormat::Ico:
            return ProbeIco(bytes);
        case TImageFormat::Tiff:
            return ProbeTiff(bytes);
        case TImageFormat::Psd:
            return ProbePsd(bytes);
        case TImageFormat::Tga:
            return ProbeTga(bytes);
        case TImageFormat::Pcx:
            return ProbePcx(bytes);
        case TImageFormat::Jpeg:
            return ProbeJpeg(bytes);
        case TImageFormat::Jpeg2000:
            return ProbeJpeg2000(bytes);
        case TImageFormat::Wmf:
        case TImageFormat::Emf:
        case TImageFormat::Unknown:
            break;
    }
    return {};
}

TAdmittedDecode::TAdmittedDecode(std::span<const uint8_t> bytes, TImageFormat format,
                                 const std::string& name, const TPictureRequest& request)
    : TAdmittedDecode(ProbeDeclaredPictures(bytes, format), bytes.size(), format, name, request) {}

TAdmittedDecode::TAdmittedDecode(const TDeclaredPictures& pictures, uint64_t fileBytes,
                                 TImageFormat format, const std::string& name,
                                 const TPictureRequest& request)
    : need_(StateNeed(pictures, fileBytes, format, name, request)), gate_(need_.Bytes) {}

double TAdmittedDecode::Seconds() const {
    return DecodeSecondsAllowed(need_.Pixels);
}

}  // namespace kn
