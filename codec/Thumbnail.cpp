#include "codec/Thumbnail.h"

#include <algorithm>
#include <cmath>

#include "codec/ImageCodec.h"
#include "codec/ImageFormat.h"
#include "platform/base/Error.h"
#include "platform/bitmap/Resample.h"

namespace kn {

TImageBitmap LoadThumbnailFile(const std::string& path, int box, TImageParams& params) {
    if (box <= 0) {
        throw Error("Cannot make a thumbnail of \"" + path + "\": no size was given");
    }
    const TImageFormat format = ImageFormatOfPath(path);
    if (format == TImageFormat::Unknown) {
        throw Error("Cannot load \"" + path + "\": its extension names no image format we know");
    }
    const std::vector<uint8_t> bytes = ReadImageFile(path);
    return LoadThumbnailBytes(bytes, format, path, box, params);
}

TImageBitmap LoadThumbnailBytes(std::span<const uint8_t> bytes, TImageFormat format,
                                const std::string& name, int box, TImageParams& params) {
    if (box <= 0) {
        throw Error("Cannot make a thumbnail of \"" + name + "\": no size was given");
    }
    TImageBitmap picture;
    if (format == TImageFormat::Jpeg) {
        // Automatic scale: the reader picks the smallest of 1, 1/2, 1/4 and 1/8 that still
        // gives at least the record's size, which here is twice the box (a bound on twice the
        // fitted thumbnail whatever the picture's shape).
        const int32_t scale = params.JpegScale;
        params.JpegScale = 0;
        params.Width = 2 * box;
        params.Height = 2 * box;
        try {
            picture = LoadImageBytes(bytes, format, name, params);
        } catch (...) {
            params.JpegScale = scale;
            throw;
        }
        params.JpegScale = scale;
        params.Width = params.FileWidth;
        params.Height = params.FileHeight;
    } else {
        picture = LoadImageBytes(bytes, format, name, params);
    }
    return FitIntoBox(std::move(picture), box);
}

}  // namespace kn
