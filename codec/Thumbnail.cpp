/*
 * Makes thumbnails from an image file or from its bytes. Both entry points reject a non-positive
 * box and an unknown format. LoadThumbnailBytes then builds a picture request, has a decode helper
 * make the bitmap behind the wall, and fills the caller's record from the decode. For a JPEG it
 * first picks libjpeg's reduced scale from the bytes, and afterwards records which scale was used.
 */
#include "codec/Thumbnail.h"

#include <algorithm>

#include "codec/DecodedRecord.h"
#include "codec/ImageCodec.h"
#include "codec/ImageFormat.h"
#include "codec/WalledDecode.h"
#include "platform/base/Error.h"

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
    // A JPEG is always decoded from its first picture; any other format takes the picture that the
    // record's ImageIndex names.
    request.Index = format == TImageFormat::Jpeg ? 0 : params.ImageIndex;
    if (format == TImageFormat::Jpeg) {
        // The smallest of libjpeg's scales that still gives twice the box.
        TImageParams scaling;
        scaling.JpegScale = 0;
        // The target is twice the box on both sides, so for box 128 the chosen scale must still
        // give at least 256 x 256.
        scaling.Width = 2 * box;
        scaling.Height = 2 * box;
        request.Eighths = JpegEighthsFor(bytes, scaling);
    }
    TWalledDecode decoded =
        DecodeBehindWall(TWallSource::Memory(bytes), format, name, request, TWallPixels::Bitmaps);
    FillDecodedRecord(bytes, format, name, decoded, request.Index, params);
    if (format == TImageFormat::Jpeg)
        params.JpegScaleUsed = 8 / request.Eighths;
    // The first picture's bitmap is moved out only after FillDecodedRecord has seen the whole
    // decode.
    return std::move(decoded.Pictures.front().Bitmap);
}

}  // namespace kn
