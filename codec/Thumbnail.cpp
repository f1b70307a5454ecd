#include "codec/Thumbnail.h"

#include <algorithm>
#include <climits>

#include "codec/DecodedRecord.h"
#include "codec/ImageCodec.h"
#include "codec/ImageFormat.h"
#include "codec/WalledDecode.h"
#include "platform/base/Error.h"
#include "platform/probe/DeclaredPictures.h"

namespace kn {

namespace {

void CheckThumbnailFormat(TImageFormat format, const std::string& name) {
    if (format == TImageFormat::Unknown) {
        throw Error("Cannot load \"" + name + "\": its extension names no image format we know");
    }
}

}  // namespace

TImageBitmap LoadThumbnailFile(const std::string& path, int box, TImageParams& params) {
    if (box <= 0) {
        throw Error("Cannot make a thumbnail of \"" + path + "\": no size was given");
    }
    const TImageFormat format = ImageFormatOfPath(path);
    CheckThumbnailFormat(format, path);
    const std::vector<uint8_t> bytes = ReadImageFile(path);
    return LoadThumbnailBytes(bytes, format, path, box, params);
}

TImageBitmap LoadThumbnailBytes(std::span<const uint8_t> bytes, TImageFormat format,
                                const std::string& name, int box, TImageParams& params) {
    if (box <= 0) {
        throw Error("Cannot make a thumbnail of \"" + name + "\": no size was given");
    }
    CheckThumbnailFormat(format, name);
    TPictureRequest request;
    request.Box = box;
    request.Index = format == TImageFormat::Jpeg ? 0 : params.ImageIndex;
    if (format == TImageFormat::Jpeg) {
        const TDeclaredPictures frames = ProbeJpeg(bytes);
        if (!frames.empty())
            request.Eighths = JpegThumbnailEighths(
                static_cast<int64_t>(std::min<uint64_t>(frames.front().Width, INT32_MAX)),
                static_cast<int64_t>(std::min<uint64_t>(frames.front().Height, INT32_MAX)), box);
    }
    TWalledDecode decoded =
        DecodeBehindWall(TWallSource::Memory(bytes), format, name, request, TWallPixels::Bitmaps);
    FillDecodedRecord(bytes, format, name, decoded, request.Index, params);
    if (format == TImageFormat::Jpeg)
        params.JpegScaleUsed = 8 / request.Eighths;
    return std::move(decoded.Pictures.front().Bitmap);
}

}  // namespace kn
