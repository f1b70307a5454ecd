#include "codec/QtCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <chrono>
#include <cmath>

#include "codec/DecodeAdmission.h"
#include "codec/QtBitmap.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Log.h"
#include "platform/bitmap/Resample.h"

namespace kn {
namespace {

constexpr uint64_t kFallbackBytesPerPixel = 12;

QByteArray QtFormatName(TImageFormat format) {
    switch (format) {
        case TImageFormat::Bmp:
            return "bmp";
        case TImageFormat::Png:
            return "png";
        case TImageFormat::Gif:
            return "gif";
        case TImageFormat::Ico:
            return "ico";
        case TImageFormat::Tiff:
            return "tiff";
        default:
            throw Error("Qt has no " + FormatName(format) + " codec");
    }
}

// Qt reports a file without a stated resolution at its own default (the screen's), which a
// fresh image carries; only a different value comes from the file.
int32_t DpiFromDotsPerMeter(int dotsPerMeter, int qtDefault) {
    if (dotsPerMeter <= 0 || dotsPerMeter == qtDefault) {
        return 0;
    }
    return static_cast<int32_t>(std::nearbyint(dotsPerMeter * 0.0254));
}

TDecodedImage Decoded(const QImage& image) {
    static const QImage fresh(1, 1, QImage::Format_RGB32);
    TDecodedImage out;
    out.Bitmap = BitmapFromQImage(image);
    DropOpaqueAlpha(out.Bitmap);
    out.FileWidth = image.width();
    out.FileHeight = image.height();
    out.DpiX = DpiFromDotsPerMeter(image.dotsPerMeterX(), fresh.dotsPerMeterX());
    out.DpiY = DpiFromDotsPerMeter(image.dotsPerMeterY(), fresh.dotsPerMeterY());
    out.SamplesPerPixel = out.Bitmap.HasAlpha() ? 4 : 3;
    out.BitsPerSample = image.depth() > 32 ? 16 : 8;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        out.SamplesPerPixel = 1;
        out.BitsPerSample = image.depth();
        for (QRgb entry : image.colorTable()) {
            out.ColorMap.push_back(TRGB{static_cast<uint8_t>(qBlue(entry)),
                                        static_cast<uint8_t>(qGreen(entry)),
                                        static_cast<uint8_t>(qRed(entry))});
        }
    } else if (image.isGrayscale()) {
        out.SamplesPerPixel = 1;
    }
    return out;
}

}  // namespace

void SetQtDecodeLimit(uint64_t bytes) {
    // Qt may hold a picture as 64-bit pixels (16-bit PNG and TIFF) before we convert it, so the
    // limit never needs to pass eight bytes per pixel of the largest picture we accept.
    constexpr uint64_t kMostBytes = uint64_t(kMaxImagePixels) * 8;
    const uint64_t megabytes = std::min(bytes, kMostBytes) >> 20;
    QImageReader::setAllocationLimit(static_cast<int>(std::max<uint64_t>(megabytes, 1)));
}

TDecodeResult DecodeWithQt(std::span<const uint8_t> bytes, TImageFormat format,
                           const std::string& name, const TDecodeRequest& request) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtFormatName(format));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);

    TDecodeResult result;
    result.ImageCount = std::max(reader.imageCount(), 1);
    if (!request.All && (request.Index < 0 || request.Index >= result.ImageCount)) {
        throw Error("Cannot load \"" + name + "\": it holds no picture number " +
                    std::to_string(request.Index + 1));
    }
    // Pictures are read in order: animation frames build on the ones before them. Readers that
    // do not move on by themselves (icons, TIFF) are moved on after each picture.
    const int known = reader.imageCount();
    int64_t totalPixels = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int index = 0; known <= 0 || index < known; ++index) {
        if (request.All && static_cast<int32_t>(result.Images.size()) >= request.MaxPictures) {
            result.LeftOut = known > index ? known - index : 0;
            break;
        }
        if (index > 0 && request.MaxSeconds > 0 &&
            std::chrono::steady_clock::now() - started >
                std::chrono::duration<double>(request.MaxSeconds)) {
            throw TookTooLong(name);
        }
        const QSize declared = reader.size();
        if (declared.isValid()) {
            CheckDeclaredSize(declared.width(), declared.height(), name);
            // Where the headers told the probes nothing, Qt's own reading of them: the picture
            // as Qt holds it, its conversion and the bitmap kept.
            CheckDecodeBudget(name, uint64_t(declared.width()) * uint64_t(declared.height()) *
                                        kFallbackBytesPerPixel);
            if (request.All && totalPixels + int64_t{declared.width()} * declared.height() >
                                   request.MaxTotalPixels) {
                throw Error("Cannot load \"" + name + "\": its pictures together are too large (" +
                            std::to_string(index) + " of them fill the " +
                            std::to_string(request.MaxTotalPixels) + " pixels that are loaded)");
            }
        }
        QImage image;
        if (!reader.read(&image)) {
            if (request.All && index > 0) {
                break;  // no further picture
            }
            LogLine(name + ": " + reader.errorString().toStdString());
            throw Error("Cannot load \"" + name + "\" as " + FormatName(format) + ": " +
                        UnreadableReason(format));
        }
        CheckDeclaredSize(image.width(), image.height(), name);
        totalPixels += int64_t{image.width()} * image.height();
        if (request.All || index == request.Index) {
            TDecodedImage decoded = Decoded(image);
            decoded.DelayTime = std::max(reader.nextImageDelay(), 0) / 10;
            result.Images.push_back(std::move(decoded));
            if (!request.All) {
                break;
            }
        }
        reader.jumpToNextImage();
        if (known <= 0 && !reader.canRead()) {
            break;
        }
    }
    result.ImageCount =
        std::max<int32_t>(result.ImageCount, request.All ? result.Images.size() : 1);
    return result;
}

std::vector<uint8_t> EncodeWithQt(const TImageBitmap& bitmap, TImageFormat format,
                                  const TImageParams& params, const std::string& name) {
    if (bitmap.Empty()) {
        throw Error("Cannot save \"" + name + "\": the picture is empty");
    }
    QImage image;
    if (format == TImageFormat::Ico && (bitmap.Width() > 256 || bitmap.Height() > 256)) {
        const bool wide = bitmap.Width() >= bitmap.Height();
        image = QImageFromBitmap(Resample(bitmap, wide ? 256 : -1, wide ? -1 : 256, rfLanczos3));
    } else {
        image = QImageFromBitmap(bitmap);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QtFormatName(format));
    if (format == TImageFormat::Png) {
        // Qt takes a quality of 0 to 100 and maps it onto zlib levels 9 to 0 as
        // (100 - quality) * 9 / 91; this is the quality that gives the record's level.
        const int level = std::clamp(params.PngCompression, 0, 9);
        writer.setQuality(100 - (level * 91 + 8) / 9);
    }
    if (!writer.write(image)) {
        throw Error("Cannot save \"" + name + "\" as " + FormatName(format) + ": " +
                    writer.errorString().toStdString());
    }
    return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace kn
