/*
 * Builds the parameter record of a picture decoded in a separate process, and reads JPEG records
 * and scales in this process from the file's bytes. FillDecodedRecord resets the metadata, then
 * either has the metadata engine parse a JPEG or copies the decoder's facts through
 * FillCodecFacts, then sets the name, type and size, and for a TIFF reads its metadata last.
 * JpegEighthsFor probes the first frame's declared size and divides 8 by the scale denominator
 * chosen for it.
 */
#include "codec/DecodedRecord.h"

#include <algorithm>
#include <climits>

#include "codec/TiffCodec.h"
#include "metadata/JpegReader.h"
#include "metadata/ProgressRecord.h"
#include "platform/base/UnicodeText.h"
#include "platform/probe/DeclaredPictures.h"

namespace kn {
namespace {

void FillCodecFacts(TImageParams& params, const TWalledPicture& picture, TImageFormat format,
                    int32_t index, int32_t count) {
    params.BitsPerSample = picture.BitsPerSample;
    params.SamplesPerPixel = picture.SamplesPerPixel;
    // A DPI of 0 or less means the file states none, so the owner's default, or kDefaultDpi
    // without an owner, takes its place.
    const int32_t defaultDpi = params.Owner() ? params.Owner()->DefaultDpi() : kDefaultDpi;
    params.SetDpiX(picture.DpiX > 0 ? picture.DpiX : defaultDpi);
    params.SetDpiY(picture.DpiY > 0 ? picture.DpiY : defaultDpi);
    params.ColorMap = picture.ColorMap;
    params.SetLoadIndex(index);
    params.SetImageCount(count);
    // The delay is copied only for GIF; other formats leave GifDelayTime as the reset left it.
    if (format == TImageFormat::Gif) {
        params.GifDelayTime = picture.DelayTime;
    }
}

}  // namespace

void FillDecodedRecord(std::span<const uint8_t> bytes, TImageFormat format, const std::string& name,
                       const TWalledDecode& decoded, int32_t index, TImageParams& params) {
    params.ResetMetadata();
    // A decode that delivered one picture holds it at 0 whatever index was asked for; otherwise
    // index selects it, and at() throws std::out_of_range past the end.
    const size_t at = decoded.Pictures.size() == 1 ? 0 : static_cast<size_t>(index);
    const TWalledPicture& picture = decoded.Pictures.at(at);
    if (format == TImageFormat::Jpeg) {
        ReadJpegRecord(bytes, name, params);
    } else {
        FillCodecFacts(params, picture, format, index, decoded.ImageCount);
    }
    params.FileName = Utf8ToUtf16(name);
    params.FileType = static_cast<int32_t>(format);
    // Set after either branch, so the size the decoder reports is what the record holds.
    params.Width = picture.FileWidth;
    params.Height = picture.FileHeight;
    params.FileWidth = params.Width;
    params.FileHeight = params.Height;
    if (format == TImageFormat::Tiff) {
        ReadTiffMetadata(bytes, params, index);
    }
}

void ReadJpegRecord(std::span<const uint8_t> bytes, const std::string& name, TImageParams& params) {
    params.ResetMetadata();
    TProgressRecord progress;
    TJpegReadOptions options;
    // ParamsOnly with no output bitmap reads headers and segments only.
    options.ParamsOnly = true;
    DecodeJpegStream(bytes, nullptr, params, progress, options);
    params.FileName = Utf8ToUtf16(name);
    params.FileType = static_cast<int32_t>(TImageFormat::Jpeg);
}

int32_t JpegEighthsFor(std::span<const uint8_t> bytes, const TImageParams& scaling) {
    const TDeclaredPictures frames = ProbeJpeg(bytes);
    if (frames.empty())
        return 8;
    // Sides are clamped to INT32_MAX before they become int64_t for the scale function.
    const auto side = [](uint64_t v) {
        return static_cast<int64_t>(std::min<uint64_t>(v, INT32_MAX));
    };
    // A denominator of 2 gives 4 eighths; 8 gives 1.
    return 8 /
           JpegScaleDenominator(side(frames.front().Width), side(frames.front().Height), scaling);
}

}  // namespace kn
