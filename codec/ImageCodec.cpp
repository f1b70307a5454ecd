#include "codec/ImageCodec.h"

#include <cstdio>
#include <memory>

#include "codec/DeclaredCheck.h"
#include "codec/EmfCodec.h"
#include "codec/JpegRoute.h"
#include "codec/MagickCodec.h"
#include "codec/QtCodec.h"
#include "codec/TiffCodec.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "platform/base/UnicodeText.h"
#include "platform/base/WholeFile.h"

namespace kn {
namespace {

// Files this large are no picture the programs can hold; refusing them early keeps a mistaken
// choice from reading gigabytes.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 31;

std::string TooLargeText(const std::string& path) {
    return "Cannot load \"" + path + "\": the file is too large";
}

TDecodeResult DecodePixels(std::span<const uint8_t> bytes, TImageFormat format,
                           const std::string& name, TDecodeRequest request) {
    const TDecodeNeed need = CheckDeclaredPictures(bytes, format, name, request);
    const DecodeAdmission admitted(need.Bytes);
    request.MaxSeconds = DecodeSecondsAllowed(need.Pixels);
    const TImageFormatRow* row = ImageFormatRowOf(format);
    switch (row != nullptr ? row->Reader : TImageCodecKind::None) {
        case TImageCodecKind::Qt:
            return DecodeWithQt(bytes, format, name, request);
        case TImageCodecKind::Magick:
            return DecodeWithMagick(bytes, format, name, request);
        case TImageCodecKind::Emf:
            if (!request.All && request.Index != 0) {
                throw Error("Cannot load \"" + name + "\": it holds no picture number " +
                            std::to_string(request.Index + 1));
            }
            return DecodeEmf(bytes, name);
        default:
            break;
    }
    throw Error("Cannot load \"" + name + "\": its extension names no image format we read");
}

// The record of a decoded picture: metadata reset, then what the decoder learnt.
void FillParams(TImageParams& params, const TDecodedImage& image, TImageFormat format,
                const std::string& name, int32_t index, int32_t count) {
    params.ResetMetadata();
    params.FileName = Utf8ToUtf16(name);
    params.FileType = static_cast<int32_t>(format);
    params.Width = image.Bitmap.Width();
    params.Height = image.Bitmap.Height();
    params.FileWidth = params.Width;
    params.FileHeight = params.Height;
    params.BitsPerSample = image.BitsPerSample;
    params.SamplesPerPixel = image.SamplesPerPixel;
    const int32_t defaultDpi = params.Owner() ? params.Owner()->DefaultDpi() : kDefaultDpi;
    params.SetDpiX(image.DpiX > 0 ? image.DpiX : defaultDpi);
    params.SetDpiY(image.DpiY > 0 ? image.DpiY : defaultDpi);
    params.ColorMap = image.ColorMap;
    params.SetLoadIndex(index);
    params.SetImageCount(count);
    if (format == TImageFormat::Gif) {
        params.GifDelayTime = image.DelayTime;
    }
}

void CheckFormatKnown(TImageFormat format, const std::string& name, const char* verb) {
    if (format == TImageFormat::Unknown) {
        throw Error(std::string("Cannot ") + verb + " \"" + name +
                    "\": its extension names no image format we know");
    }
}

}  // namespace

std::vector<uint8_t> ReadImageFile(const std::string& path) {
    return ReadWholeFile(path, kMaxFileBytes, TooLargeText(path));
}

std::vector<uint8_t> ReadOpenImageFile(int fd, const std::string& path) {
    return ReadWholeOpenFile(fd, path, kMaxFileBytes, TooLargeText(path));
}

TImageBitmap LoadJpegBytesAtEighths(std::span<const uint8_t> bytes, const std::string& name,
                                    int32_t eighths, TImageParams& params) {
    if (eighths < 1 || eighths > 8)
        throw Error("Cannot load \"" + name + "\" at " + std::to_string(eighths) +
                    " eighths of its size");
    return DecodeJpegImage(bytes, name, params, eighths);
}

TImageBitmap LoadImageBytes(std::span<const uint8_t> bytes, TImageFormat format,
                            const std::string& name, TImageParams& params) {
    CheckFormatKnown(format, name, "load");
    if (format == TImageFormat::Jpeg) {
        return DecodeJpegImage(bytes, name, params);
    }
    const int32_t index = params.ImageIndex;
    TDecodeRequest request;
    request.Index = index;
    TDecodeResult result = DecodePixels(bytes, format, name, request);
    TDecodedImage& image = result.Images.front();
    FillParams(params, image, format, name, index, result.ImageCount);
    if (format == TImageFormat::Tiff) {
        ReadTiffMetadata(bytes, params, index);
    }
    return std::move(image.Bitmap);
}

TImageBitmap LoadImageFile(const std::string& path, TImageParams& params) {
    const TImageFormat format = ImageFormatOfPath(path);
    CheckFormatKnown(format, path, "load");
    const std::vector<uint8_t> bytes = ReadImageFile(path);
    return LoadImageBytes(bytes, format, path, params);
}

TImageBitmap LoadImageStream(QIODevice& device, TImageFormat format, const std::string& name,
                             TImageParams& params) {
    const QByteArray data = device.readAll();
    const auto* begin = reinterpret_cast<const uint8_t*>(data.constData());
    return LoadImageBytes(std::span<const uint8_t>(begin, static_cast<size_t>(data.size())), format,
                          name, params);
}

std::vector<TLoadedImage> LoadAllImagesBytes(std::span<const uint8_t> bytes, TImageFormat format,
                                             const std::string& name) {
    CheckFormatKnown(format, name, "load");
    std::vector<TLoadedImage> out;
    if (format == TImageFormat::Jpeg) {
        TLoadedImage one;
        one.Params = std::make_unique<TImageParams>();
        one.Bitmap = DecodeJpegImage(bytes, name, *one.Params);
        out.push_back(std::move(one));
        return out;
    }
    TDecodeRequest request;
    request.All = true;
    TDecodeResult result = DecodePixels(bytes, format, name, request);
    const int32_t count = static_cast<int32_t>(result.Images.size());
    for (int32_t i = 0; i < count; ++i) {
        TLoadedImage one;
        one.Params = std::make_unique<TImageParams>();
        FillParams(*one.Params, result.Images[i], format, name, i, count);
        if (format == TImageFormat::Tiff) {
            ReadTiffMetadata(bytes, *one.Params, i);
        }
        one.Bitmap = std::move(result.Images[i].Bitmap);
        out.push_back(std::move(one));
    }
    return out;
}

std::vector<TLoadedImage> LoadAllImagesFile(const std::string& path) {
    const TImageFormat format = ImageFormatOfPath(path);
    CheckFormatKnown(format, path, "load");
    const std::vector<uint8_t> bytes = ReadImageFile(path);
    return LoadAllImagesBytes(bytes, format, path);
}

std::vector<uint8_t> EncodeImage(const TImageBitmap& bitmap, TImageFormat format,
                                 TImageParams& params, const std::string& name) {
    CheckFormatKnown(format, name, "save");
    if (bitmap.Empty()) {
        throw Error("Cannot save \"" + name + "\": the picture is empty");
    }
    // Formats without alpha get the picture as it looks on white: the colours stored under
    // transparent pixels are often black or anything at all.
    if (bitmap.HasAlpha() && !FormatHoldsAlpha(format)) {
        TImageBitmap flat = bitmap.Clone();
        FlattenOnWhite(flat);
        return EncodeImage(flat, format, params, name);
    }
    const TImageFormatRow* row = ImageFormatRowOf(format);
    switch (row != nullptr ? row->Writer : TImageCodecKind::None) {
        case TImageCodecKind::Qt:
            return EncodeWithQt(bitmap, format, params, name);
        case TImageCodecKind::Magick:
            return EncodeWithMagick(bitmap, format, params, name);
        case TImageCodecKind::Tiff:
            return EncodeTiffImage(bitmap, params, name);
        case TImageCodecKind::Jpeg:
            return EncodeJpegImage(bitmap, params, name);
        default:
            break;
    }
    throw Error("Cannot save \"" + name + "\": " + FormatName(format) +
                " files are read, not written");
}

void SaveImageFile(const std::string& path, const TImageBitmap& bitmap, TImageParams& params) {
    const TImageFormat format = ImageFormatOfPath(path);
    // The whole file is encoded before the target is touched, so an encoder failure cannot
    // leave a half-written file behind.
    const std::vector<uint8_t> bytes = EncodeImage(bitmap, format, params, path);
    AtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
    params.FileName = Utf8ToUtf16(path);
    params.FileType = static_cast<int32_t>(format);
}

void SaveImageStream(QIODevice& device, TImageFormat format, const TImageBitmap& bitmap,
                     TImageParams& params, const std::string& name) {
    const std::vector<uint8_t> bytes = EncodeImage(bitmap, format, params, name);
    const qint64 written = device.write(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        throw Error("Cannot write \"" + name + "\": " +
                    (device.errorString().isEmpty() ? std::string("the stream took too few bytes")
                                                    : device.errorString().toStdString()));
    }
}

}  // namespace kn
