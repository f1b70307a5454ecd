#include "mainwindow/ImageFileLoad.h"

#include <fcntl.h>

#include <cerrno>
#include <future>
#include <new>

#include "codec/DeclaredCheck.h"
#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "codec/Thumbnail.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/UniqueFd.h"
#include "platform/base/WorkerPool.h"
#include "platform/bitmap/Geometry.h"
#include "widgets/CodecDecode.h"
#include "widgets/ThumbReduce.h"
#include "widgets/logic/ReducedScale.h"

namespace kn {
namespace {

// Files loaded ahead of the one taken, per thread of the pool.
constexpr size_t kLoadsPerThread = 2;

// Whether the codec of the file's format may run on a thread of the pool.
bool LoadsOnAnyThread(const std::string& path) {
    const TImageFormatRow* row = ImageFormatRowOf(ImageFormatOfPath(path));
    return row == nullptr || row->Reader != TImageCodecKind::Emf;
}

}  // namespace

QSize UprightSize(int width, int height, int orientation) {
    return OrientationSwapsSides(orientation) ? QSize(height, width) : QSize(width, height);
}

std::vector<TPreparedImage> LoadImageFileForStore(const std::string& path, int thumbBox,
                                                  TEncodedImageCache& cache, bool decodeLast,
                                                  QSize previewBox) {
    const TImageFormat format = ImageFormatOfPath(path);
    if (format == TImageFormat::Unknown)
        throw Error("Cannot load \"" + path + "\": its extension names no image format we know");
    // Kept open so that the private copy is made from this very file, by the kernel.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid())
        ThrowSystemError("Cannot open", path, errno);
    const std::vector<uint8_t> bytes = ReadOpenImageFile(file.Get(), path);
    std::vector<TPreparedImage> out;
    if (format == TImageFormat::Jpeg) {
        TPreparedImage one;
        one.Params = std::make_unique<TImageParams>();
        TImageBitmap thumbnail = LoadThumbnailBytes(bytes, format, path, thumbBox, *one.Params);
        const int orientation = one.Params->Orientation;
        ApplyExifOrientation(thumbnail, orientation);
        one.Thumbnail = QImageFromBitmap(thumbnail);
        one.Size = UprightSize(one.Params->Width, one.Params->Height, orientation);
        out.push_back(std::move(one));
    } else {
        // Every picture is held until its thumbnail is made: the load is admitted for all of them.
        TDecodeRequest request;
        request.All = true;
        const DecodeAdmission admitted(CheckDeclaredPictures(bytes, format, path, request).Bytes);
        for (TLoadedImage& picture : LoadAllImagesBytes(bytes, format, path)) {
            TPreparedImage one;
            const int orientation = picture.Params->Orientation;
            one.Size = UprightSize(picture.Bitmap.Width(), picture.Bitmap.Height(), orientation);
            // Reduced as decoded, turned upright, and converted for the strip once.
            TImageBitmap thumbnail =
                ReduceToThumbnail(std::move(picture.Bitmap), thumbBox, thumbBox);
            ApplyExifOrientation(thumbnail, orientation);
            one.Thumbnail = QImageFromBitmap(thumbnail);
            one.Params = std::move(picture.Params);
            out.push_back(std::move(one));
        }
    }
    for (const TPreparedImage& one : out) {
        if (one.Thumbnail.isNull() || one.Size.isEmpty())
            throw Error("Cannot load \"" + path + "\": it holds an empty picture");
    }
    // The copy is made only once the file decoded, so a file that fails leaves none behind.
    std::shared_ptr<TCachedImageFile> copy;
    try {
        copy = cache.Store(bytes, file.Get());
    } catch (const CacheFull& full) {
        // The user's file is fine; what is missing is room for the program's own copy of it.
        throw Error("\"" + path + "\" could not be added: " + full.what() + ".");
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].Copy = copy;
        out[i].Decode = CodecDecodeFunction(format, path, static_cast<int32_t>(i));
        out[i].DecodeReduced = CodecReducedDecodeFunction(format, path);
    }
    if (decodeLast) {
        TPreparedImage& last = out.back();
        const QByteArray read = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<qsizetype>(bytes.size()));
        const int eighths = last.DecodeReduced
                                ? ReducedScaleEighths(last.Size.width(), last.Size.height(),
                                                      previewBox.width(), previewBox.height())
                                : 8;
        try {
            // The same decoders of the same bytes as a later decode: the same pixels.
            last.Full = eighths < 8 ? last.DecodeReduced(read, eighths) : last.Decode(read);
            last.Full.detach();  // the pixels must not refer to the bytes read here
        } catch (const Error&) {
            out.back().Full = QImage();
        } catch (const std::bad_alloc&) {
            out.back().Full = QImage();
        }
    }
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
    const bool lastAhead = !paths.empty() && LoadsOnAnyThread(paths[last]);
    std::future<std::vector<TPreparedImage>> lastLoad;
    if (lastAhead) {
        lastLoad = pool.Run([&paths, last, thumbBox, &cache, previewBox] {
            return LoadImageFileForStore(paths[last], thumbBox, cache, true, previewBox);
        });
    }
    ForEachInOrder(
        pool, paths.size(), kLoadsPerThread * pool.Threads(),
        [&](size_t i) {
            if (lastAhead && i == last)
                return lastLoad.get();
            return LoadImageFileForStore(paths[i], thumbBox, cache);
        },
        [&](size_t i, const auto& outcome) {
            next = i + 1;
            take(i, outcome);
        },
        [&](size_t i) { return !LoadsOnAnyThread(paths[i]); }, waiting);
}

}  // namespace kn
