#include "mainwindow/ImageFileLoad.h"

#include <fcntl.h>

#include <cerrno>
#include <future>

#include "codec/DecodedRecord.h"
#include "codec/ImageCodec.h"
#include "codec/WalledDecode.h"
#include "platform/base/Error.h"
#include "platform/base/UniqueFd.h"
#include "platform/base/WorkerPool.h"
#include "platform/bitmap/Geometry.h"
#include "widgets/CodecDecode.h"
#include "widgets/logic/ReducedScale.h"

namespace kn {
namespace {

// Files loaded ahead of the one taken, per thread of the pool.
constexpr size_t kLoadsPerThread = 2;

}  // namespace

QSize UprightSize(int width, int height, int orientation) {
    return OrientationSwapsSides(orientation) ? QSize(height, width) : QSize(width, height);
}

TPreparedFile LoadImageFileForStore(const std::string& path, int thumbBox,
                                    TEncodedImageCache& cache, bool decodeLast, QSize previewBox) {
    const TImageFormat format = ImageFormatOfPath(path);
    if (format == TImageFormat::Unknown)
        throw Error("Cannot load \"" + path + "\": its extension names no image format we know");
    // Kept open so that the helper decodes, and the private copy is made from, this very file.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid())
        ThrowSystemError("Cannot open", path, errno);
    const std::vector<uint8_t> bytes = ReadOpenImageFile(file.Get(), path);
    TPictureRequest request;
    request.Box = thumbBox;
    request.Upright = true;
    std::unique_ptr<TImageParams> jpegRecord;
    if (format == TImageFormat::Jpeg) {
        jpegRecord = std::make_unique<TImageParams>();
        ReadJpegRecord(bytes, path, *jpegRecord);
        const int width = jpegRecord->FileWidth;
        const int height = jpegRecord->FileHeight;
        request.Eighths = JpegThumbnailEighths(width, height, thumbBox);
        if (decodeLast) {
            const QSize size = UprightSize(width, height, jpegRecord->Orientation);
            request.PreviewEighths =
                previewBox.isValid() ? ReducedScaleEighths(size.width(), size.height(),
                                                           previewBox.width(), previewBox.height())
                                     : 8;
        }
    } else {
        request.All = true;
        request.PreviewEighths = decodeLast ? 8 : 0;
    }
    const TWalledDecode decoded =
        DecodeBehindWall(TWallSource::Read(bytes, file.Get()), format, path, request);
    TPreparedFile out;
    out.LeftOut = decoded.LeftOut;
    const int32_t count = static_cast<int32_t>(decoded.Pictures.size());
    for (int32_t i = 0; i < count; ++i) {
        const TWalledPicture& picture = decoded.Pictures[static_cast<size_t>(i)];
        TPreparedImage one;
        if (jpegRecord) {
            one.Params = std::move(jpegRecord);
        } else {
            one.Params = std::make_unique<TImageParams>();
            FillDecodedRecord(bytes, format, path, decoded, i, *one.Params);
            one.Params->SetImageCount(count);
        }
        one.Size = UprightSize(picture.FileWidth, picture.FileHeight, one.Params->Orientation);
        one.Thumbnail = picture.Image;
        if (one.Thumbnail.isNull() || one.Size.isEmpty())
            throw Error("Cannot load \"" + path + "\": it holds an empty picture");
        out.Pictures.push_back(std::move(one));
    }
    // The copy is made only once the file decoded, so a file that fails leaves none behind.
    std::shared_ptr<TCachedImageFile> copy;
    try {
        copy = cache.Store(bytes, file.Get());
    } catch (const CacheFull& full) {
        // The user's file is fine; what is missing is room for the program's own copy of it.
        throw Error("\"" + path + "\" could not be added: " + full.what() + ".");
    }
    for (size_t i = 0; i < out.Pictures.size(); ++i) {
        out.Pictures[i].Copy = copy;
        out.Pictures[i].Decode = CodecDecodeFunction(format, path, static_cast<int32_t>(i));
        out.Pictures[i].DecodeReduced = CodecReducedDecodeFunction(format, path);
    }
    // The same decoder of the same bytes as a later decode: the same pixels.
    if (decodeLast)
        out.Pictures.back().Full = decoded.Preview;
    return out;
}

void LoadImageFilesInOrder(
    const std::vector<std::string>& paths, int thumbBox, TEncodedImageCache& cache,
    const std::function<void(size_t index, const TPreparedOutcome& outcome)>& take,
    const std::function<void(size_t index)>& showWaiting, QSize previewBox) {
    WorkerPool pool;
    // The file waited for next: each file's outcome is taken in order.
    size_t next = 0;
    std::function<void()> waiting;
    if (showWaiting) {
        waiting = [&] { showWaiting(next); };
    }
    // The last file is posted before all others, so that its preview decode, the longest job of
    // the command, runs alongside the thumbnails instead of after them; it is taken in its
    // turn. Tasks start in the order they are posted, so the job that waits for it finds it
    // running or done, even on a pool of one thread.
    const size_t last = paths.size() - 1;
    std::future<TPreparedFile> lastLoad;
    if (!paths.empty()) {
        lastLoad = pool.Run([&paths, last, thumbBox, &cache, previewBox] {
            return LoadImageFileForStore(paths[last], thumbBox, cache, true, previewBox);
        });
    }
    ForEachInOrder(
        pool, paths.size(), kLoadsPerThread * pool.Threads(),
        [&](size_t i) {
            if (i == last)
                return lastLoad.get();
            return LoadImageFileForStore(paths[i], thumbBox, cache);
        },
        [&](size_t i, const auto& outcome) {
            next = i + 1;
            take(i, outcome);
        },
        {}, waiting);
}

}  // namespace kn
