#include "mainwindow/ImageFileLoad.h"

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "codec/Thumbnail.h"
#include "platform/base/Error.h"
#include "widgets/CodecDecode.h"
#include "widgets/ThumbReduce.h"

namespace kn {
std::vector<TPreparedImage> LoadImageFileForStore(const std::string& path, int thumbBox,
                                                  TEncodedImageCache& cache) {
    const TImageFormat format = ImageFormatOfPath(path);
    if (format == TImageFormat::Unknown)
        throw Error("Cannot load \"" + path + "\": its extension names no image format we know");
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    std::vector<TPreparedImage> out;
    if (format == TImageFormat::Jpeg) {
        TPreparedImage one;
        one.Params = std::make_unique<TImageParams>();
        const TImageBitmap thumbnail =
            LoadThumbnailBytes(bytes, format, path, thumbBox, *one.Params);
        one.Thumbnail = QImageFromBitmap(thumbnail);
        one.Size = QSize(one.Params->Width, one.Params->Height);
        out.push_back(std::move(one));
    } else {
        for (TLoadedImage& picture : LoadAllImagesBytes(bytes, format, path)) {
            TPreparedImage one;
            one.Size = QSize(picture.Bitmap.Width(), picture.Bitmap.Height());
            // Reduced as decoded, and converted for the strip once.
            one.Thumbnail =
                QImageFromBitmap(ReduceToThumbnail(std::move(picture.Bitmap), thumbBox, thumbBox));
            one.Params = std::move(picture.Params);
            out.push_back(std::move(one));
        }
    }
    for (const TPreparedImage& one : out) {
        if (one.Thumbnail.isNull() || one.Size.isEmpty())
            throw Error("Cannot load \"" + path + "\": it holds an empty picture");
    }
    // The copy is made only once the file decoded, so a file that fails leaves none behind.
    const std::shared_ptr<TCachedImageFile> copy = cache.Store(bytes);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].Copy = copy;
        out[i].Decode = CodecDecodeFunction(format, path, static_cast<int32_t>(i));
    }
    return out;
}

}  // namespace kn
