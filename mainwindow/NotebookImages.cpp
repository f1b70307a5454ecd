/*
 * Loads the images of a notebook file and supplies the callbacks that decode and encode their
 * pictures. LoadNotebookImage reads one image's JPEG, adopts its file into the encoded-image cache
 * and gets its thumbnail from TNotebookThumbnails. TNotebookThumbnails shares one decode among
 * images whose JPEG data match: entries are keyed by length and digest and confirmed by comparing
 * the files. Each entry holds a shared future, so a second caller waits for the first decode
 * instead of decoding again. NotebookDecodeFunction decodes a full picture later, naming the
 * notebook and position in its errors, and NotebookContentOf turns the store back into content for
 * saving.
 */
#include "mainwindow/NotebookImages.h"

#include <fcntl.h>

#include <cerrno>
#include <span>

#include "codec/QtBitmap.h"
#include "codec/WalledDecode.h"
#include "mainwindow/ImageFileLoad.h"
#include "mainwindow/logic/ImageListEdits.h"
#include "metadata/JpegWriter.h"
#include "notebook/NotebookImageFile.h"
#include "notebook/NotebookOpen.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

std::span<const uint8_t> BytesOf(const QByteArray& bytes) {
    // A QByteArray never has a negative size, so the cast to size_t keeps the value.
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

}  // namespace

TNotebookThumbnails::Thumbnail TNotebookThumbnails::Decode(int fd, const TNotebookJpeg& jpeg,
                                                           const std::string& name) const {
    TPictureRequest request;
    request.Box = box_;
    request.Upright = true;
    request.Eighths = JpegThumbnailEighths(static_cast<int64_t>(jpeg.Frame.Width),
                                           static_cast<int64_t>(jpeg.Frame.Height), box_);
    TWalledDecode decoded;
    try {
        decoded =
            DecodeBehindWall(TWallSource::File(fd, jpeg.JpegLength, {jpeg.Frame}, jpeg.JpegLength),
                             TImageFormat::Jpeg, name, request);
    } catch (const PictureRefused&) {
        // A refusal is passed on as it is, keeping its own message; any other decode error becomes
        // NotebookImageDamaged.
        throw;
    } catch (const Error& e) {
        // The decoder's words are for the log; the open names the image.
        LogLine(e.what());
        throw NotebookImageDamaged("its picture cannot be decoded");
    }
    Thumbnail thumbnail;
    thumbnail.image = decoded.Pictures.front().Image;
    // The size comes from the record's width, height and orientation, not from the decoded
    // thumbnail, which is scaled to the box.
    thumbnail.size = UprightSize(jpeg.Params->Width, jpeg.Params->Height, jpeg.Params->Orientation);
    if (thumbnail.image.isNull() || thumbnail.size.isEmpty())
        throw NotebookImageDamaged("it holds no picture");
    return thumbnail;
}

TNotebookThumbnails::Thumbnail TNotebookThumbnails::Of(
    const std::shared_ptr<const TCachedImageFile>& file, const TNotebookJpeg& jpeg) {
    const UniqueFd fd(open(file->Path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        ThrowSystemError("Cannot open", file->Path(), errno);
    // Length and digest only narrow the search. A match is confirmed by comparing the bytes of the
    // two files, so two different JPEGs that share a key never share a thumbnail.
    const std::pair<uint64_t, uint64_t> key(jpeg.JpegLength, jpeg.Digest);
    std::promise<Thumbnail> mine;
    std::shared_future<Thumbnail> same;
    {
        std::lock_guard lock(mutex_);
        const auto [first, last] = entries_.equal_range(key);
        for (auto at = first; at != last && !same.valid(); ++at) {
            const UniqueFd other(open(at->second.file->Path().c_str(), O_RDONLY | O_CLOEXEC));
            if (other.Valid() && SameJpegData(other.Get(), fd.Get(), jpeg.JpegLength))
                same = at->second.thumbnail;
        }
        // The future is registered under the lock before decoding, so a concurrent load of the
        // same data finds it and waits rather than starting its own decode.
        if (!same.valid())
            entries_.emplace(key, Entry{file, mine.get_future().share()});
    }
    if (same.valid())
        return same.get();
    // Counts only real decodes, not shared results.
    ++decodes_;
    try {
        Thumbnail thumbnail = Decode(fd.Get(), jpeg, FileNameOf(file->Path()));
        mine.set_value(thumbnail);
        return thumbnail;
    } catch (...) {
        // The failure is kept in the entry as well, so every caller sharing it gets the same error
        // instead of waiting forever.
        mine.set_exception(std::current_exception());
        throw;
    }
}

TNotebookImage LoadNotebookImage(const std::string& path, TNotebookThumbnails& thumbnails,
                                 TEncodedImageCache& cache) {
    TNotebookJpeg jpeg = ReadNotebookJpeg(path);
    TNotebookImage image;
    image.file = cache.Adopt(path);
    const TNotebookThumbnails::Thumbnail thumbnail = thumbnails.Of(image.file, jpeg);
    image.thumbnail = thumbnail.image;
    image.size = thumbnail.size;
    image.jpegLength = jpeg.JpegLength;
    image.params = std::move(jpeg.Params);
    return image;
}

TDecodeFunction NotebookDecodeFunction(const std::string& displayName, int position) {
    // The name and position are copied into the closure because it runs later, whenever the store
    // needs the full picture.
    return [displayName, position](const QByteArray& encoded) {
        const std::string image = "image " + std::to_string(position);
        TPictureRequest request;
        request.Upright = true;
        try {
            return DecodeBehindWall(TWallSource::Memory(BytesOf(encoded)), TImageFormat::Jpeg,
                                    image, request)
                .Pictures.front()
                .Image;
        } catch (const PictureRefused& e) {
            throw Error(NotebookOpenFailure(displayName) + image + " " + e.Tail());
        } catch (const Error& e) {
            LogLine(e.what());
            throw Error(NotebookOpenFailure(displayName) + image +
                        " is damaged (its picture cannot be decoded)");
        }
    };
}

TPixelEncoder PixelEncoderOf(const TImageStore& store) {
    // Captures the store by reference, so the encoder must not outlive it; each call encodes the
    // store's full image as it is at that moment.
    return [&store](int index, TByteSink& sink, TImageParams& params) {
        SaveJpegToSink(sink, BitmapFromQImage(store.FullImage(index)), params);
    };
}

NotebookContent NotebookContentOf(const TImageStore& store) {
    const TNotebookModel& notebook = store.Notebook();
    return NotebookContentOf(notebook, PixelEncoderOf(store), [&notebook](int index) {
        // The strip's caption names the image; the staged entry means nothing to the user.
        const std::string& name = notebook.Name(index);
        // The caption alone when the image has no name; otherwise the caption, a space and the
        // name.
        return FrameCaption(index) + (name.empty() ? "" : " " + name);
    });
}

}  // namespace kn
