/*
 * Turns image files, byte spans and Qt streams into bitmaps and back. The route comes from the
 * TImageFormat the caller gives or the one the path's extension yields. Reads cap the file size
 * before any decode. JPEG goes through LoadJpeg at a scale in eighths, and every other readable
 * format through DecodeBehindWall with a picture request; FillDecodedRecord fills each result's
 * record. Saves run EncodeImage, which flattens alpha and dispatches on the format row's Writer,
 * and only then write the bytes to an AtomicFile or a device.
 */
#include "codec/ImageCodec.h"

#include <cstdio>
#include <memory>

#include "codec/DecodedRecord.h"
#include "codec/JpegRoute.h"
#include "codec/MagickCodec.h"
#include "codec/QtCodec.h"
#include "codec/TiffCodec.h"
#include "codec/WalledDecode.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "platform/base/UnicodeText.h"
#include "platform/base/WholeFile.h"

namespace kn {
namespace {

// Files this large are no picture the programs can hold; refusing them early keeps a mistaken
// choice from reading gigabytes.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 31;

// The refusal text handed to the whole-file readers; ReadImageFile and ReadOpenImageFile both
// build it from the path, so the message is the same from either entry.
std::string TooLargeText(const std::string& path) {
    return "Cannot load \"" + path + "\": the file is too large";
}

// Shared by both JPEG entries: it decodes at the given eighths and fills the record for picture 0.
// It then overwrites Width and Height with the bitmap's own size, so a 4000×3000 file decoded at 2
// eighths leaves 1000×750 in the record.
TImageBitmap LoadJpeg(std::span<const uint8_t> bytes, const std::string& name, int32_t eighths,
                      TImageParams& params) {
    TPictureRequest request;
    request.Eighths = eighths;
    request.JpegDctMethod = params.JpegDctMethod;
    TWalledDecode decoded = DecodeBehindWall(TWallSource::Memory(bytes), TImageFormat::Jpeg, name,
                                             request, TWallPixels::Bitmaps);
    FillDecodedRecord(bytes, TImageFormat::Jpeg, name, decoded, 0, params);
    TImageBitmap& bitmap = decoded.Pictures.front().Bitmap;
    params.Width = bitmap.Width();
    params.Height = bitmap.Height();
    return std::move(bitmap);
}

// Runs before any file is read or decoder called, so an unknown extension costs no read; `verb` is
// "load" or "save" in the message.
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
    // Only 1 to 8 pass; 9 raises "Cannot load "x" at 9 eighths of its size" without touching the
    // bytes.
    if (eighths < 1 || eighths > 8)
        throw Error("Cannot load \"" + name + "\" at " + std::to_string(eighths) +
                    " eighths of its size");
    return LoadJpeg(bytes, name, eighths, params);
}

TImageBitmap LoadImageBytes(std::span<const uint8_t> bytes, TImageFormat format,
                            const std::string& name, TImageParams& params) {
    CheckFormatKnown(format, name, "load");
    if (format == TImageFormat::Jpeg) {
        const int32_t eighths = JpegEighthsFor(bytes, params);
        TImageBitmap bitmap = LoadJpeg(bytes, name, eighths, params);
        // JpegScaleUsed is 8 divided by the eighths in integer division: 8 gives 1, 4 gives 2, 3
        // gives 2 and 1 gives 8.
        params.JpegScaleUsed = 8 / eighths;
        return bitmap;
    }
    // Other formats decode only the picture at the record's ImageIndex, and the record is filled
    // for that same index.
    const int32_t index = params.ImageIndex;
    TPictureRequest request;
    request.Index = index;
    TWalledDecode decoded =
        DecodeBehindWall(TWallSource::Memory(bytes), format, name, request, TWallPixels::Bitmaps);
    FillDecodedRecord(bytes, format, name, decoded, index, params);
    return std::move(decoded.Pictures.front().Bitmap);
}

TImageBitmap LoadImageFile(const std::string& path, TImageParams& params) {
    const TImageFormat format = ImageFormatOfPath(path);
    CheckFormatKnown(format, path, "load");
    const std::vector<uint8_t> bytes = ReadImageFile(path);
    return LoadImageBytes(bytes, format, path, params);
}

TImageBitmap LoadImageStream(QIODevice& device, TImageFormat format, const std::string& name,
                             TImageParams& params) {
    // The device is read to its end in one call; the span points into `data`, which lives until
    // LoadImageBytes returns.
    const QByteArray data = device.readAll();
    const auto* begin = reinterpret_cast<const uint8_t*>(data.constData());
    return LoadImageBytes(std::span<const uint8_t>(begin, static_cast<size_t>(data.size())), format,
                          name, params);
}

std::vector<TLoadedImage> LoadAllImagesBytes(std::span<const uint8_t> bytes, TImageFormat format,
                                             const std::string& name) {
    CheckFormatKnown(format, name, "load");
    std::vector<TLoadedImage> out;
    // A JPEG yields one picture through the single-picture path with a fresh record, so
    // JpegEighthsFor picks its scale as it does for a single load.
    if (format == TImageFormat::Jpeg) {
        TLoadedImage one;
        one.Params = std::make_unique<TImageParams>();
        one.Bitmap = LoadImageBytes(bytes, format, name, *one.Params);
        out.push_back(std::move(one));
        return out;
    }
    TPictureRequest request;
    request.All = true;
    TWalledDecode decoded =
        DecodeBehindWall(TWallSource::Memory(bytes), format, name, request, TWallPixels::Bitmaps);
    // Each picture gets its own record, filled for its index while its bitmap is still in
    // `decoded`, then told the total count; with no pictures decoded the result is empty.
    const int32_t count = static_cast<int32_t>(decoded.Pictures.size());
    for (int32_t i = 0; i < count; ++i) {
        TLoadedImage one;
        one.Params = std::make_unique<TImageParams>();
        FillDecodedRecord(bytes, format, name, decoded, i, *one.Params);
        one.Params->SetImageCount(count);
        one.Bitmap = std::move(decoded.Pictures[i].Bitmap);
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
        // The clone leaves the caller's bitmap untouched, and the recursive call sends the
        // flattened copy through the same checks and dispatch.
        TImageBitmap flat = bitmap.Clone();
        FlattenOnWhite(flat);
        return EncodeImage(flat, format, params, name);
    }
    const TImageFormatRow* row = ImageFormatRowOf(format);
    // A missing row and a None writer both fall to the error below; saving "a.psd" raises "PSD
    // files are read, not written".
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
    // The record takes the new name and format code only after Commit, so a failed save leaves
    // both as they were; a PNG stores 2.
    params.FileName = Utf8ToUtf16(path);
    params.FileType = static_cast<int32_t>(format);
}

void SaveImageStream(QIODevice& device, TImageFormat format, const TImageBitmap& bitmap,
                     TImageParams& params, const std::string& name) {
    const std::vector<uint8_t> bytes = EncodeImage(bitmap, format, params, name);
    const qint64 written = device.write(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qint64>(bytes.size()));
    // A write error (-1) or a short count both raise, with Qt's error text when it has one.
    if (written != static_cast<qint64>(bytes.size())) {
        throw Error("Cannot write \"" + name + "\": " +
                    (device.errorString().isEmpty() ? std::string("the stream took too few bytes")
                                                    : device.errorString().toStdString()));
    }
}

}  // namespace kn
