#include <algorithm>

#include "metadata/ByteSink.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/ThumbnailJpeg.h"
#include "metadata/TiffThumbnail.h"
#include "platform/base/Error.h"

namespace kn {

bool DecodeThumbnailJpeg(std::span<const uint8_t> jpeg, TImageBitmap& image) {
    const auto size = JpegFrameSizeOf(jpeg);
    if (!size || size->Width > kMaxExifThumbnailSide || size->Height > kMaxExifThumbnailSide) {
        return false;
    }
    // A fresh record: the thumbnail's own settings and segments never reach the image's record,
    // and with metadata off a thumbnail inside EXIF cannot lead to another one.
    TImageParams params;
    params.JpegDctMethod = 1;  // the fast integer transform: good enough for a thumbnail
    TProgressRecord progress;
    TJpegReadOptions options;
    options.ReadMetadata = false;
    options.SmoothUpsampling = false;
    options.MaxPixels = int64_t{kMaxExifThumbnailSide} * kMaxExifThumbnailSide;
    TImageBitmap decoded;
    const TJpegReadResult result = DecodeJpegStream(jpeg, &decoded, params, progress, options);
    if (progress.Aborting || result.Lines == 0) {
        return false;
    }
    image = std::move(decoded);
    return true;
}

std::vector<uint8_t> EncodeThumbnailJpeg(const TImageBitmap& image, int quality) {
    if (image.Empty()) {
        throw Error("Cannot encode an empty EXIF thumbnail as JPEG");
    }
    // A fresh record's settings: YCbCr, 2 x 2 sampling, baseline, the default resolution.
    TImageParams params;
    params.JpegQuality = std::clamp(quality, 1, 100);
    std::vector<uint8_t> data;
    TVectorSink sink(data);
    TProgressRecord progress;
    EncodeJpegStream(sink, image, params, progress);
    return data;
}

}  // namespace kn
