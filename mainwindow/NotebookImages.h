#pragma once

// The images of a notebook file on their way in and out of the image store.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "mainwindow/ImageStore.h"
#include "metadata/ImageParams.h"
#include "notebook/EncodedImageCache.h"
#include "notebook/NotebookContent.h"
#include "notebook/NotebookImageFile.h"
#include "widgets/ImagePixels.h"

namespace kn {

// One image of a notebook's staging, ready to be appended to the image store: its file moved
// into the image cache, read only in pieces.
struct TNotebookImage {
    std::shared_ptr<TCachedImageFile> file;
    uint64_t jpegLength = 0;  // the JPEG data at the file's start; what follows stays on disk
    QImage thumbnail;         // fitted into the strip's thumbnail box
    QSize size;               // the full picture's size
    std::unique_ptr<TImageParams> params;
};

// The thumbnails of the images of one notebook being opened, decoded behind the wall at a
// reduced scale and fitted into the strip's box: images whose JPEG data are the same bytes (a
// notebook may hold many copies of one picture) are decoded once. Used from the threads that
// load the images.
class TNotebookThumbnails {
public:
    explicit TNotebookThumbnails(int box) : box_(box) {}
    TNotebookThumbnails(const TNotebookThumbnails&) = delete;
    TNotebookThumbnails& operator=(const TNotebookThumbnails&) = delete;

    struct Thumbnail {
        QImage image;  // upright, fitted into the box
        QSize size;    // the full picture's, upright
    };
    // The thumbnail of an image of the notebook, read as `jpeg` and kept in `file`. Raises what
    // its decode raises.
    Thumbnail Of(const std::shared_ptr<const TCachedImageFile>& file, const TNotebookJpeg& jpeg);
    // Decodes made so far (for tests).
    int Decodes() const { return decodes_; }

private:
    struct Entry {
        std::shared_ptr<const TCachedImageFile> file;
        std::shared_future<Thumbnail> thumbnail;
    };
    Thumbnail Decode(int fd, const TNotebookJpeg& jpeg, const std::string& name) const;

    int box_;
    std::mutex mutex_;
    // By the length and digest of the JPEG data; the bytes are compared before one is taken.
    std::multimap<std::pair<uint64_t, uint64_t>, Entry> entries_;
    std::atomic<int> decodes_{0};
};

// Reads a staged "<n>_Image.jpg" in pieces (its metadata) and moves it into `cache`; its
// thumbnail comes from `thumbnails`. Raises NotebookImageDamaged for a file that is no JPEG image
// it can show, one of the decode refusals (PictureRefused) and kn::Error when the file cannot be
// read or moved.
TNotebookImage LoadNotebookImage(const std::string& path, TNotebookThumbnails& thumbnails,
                                 TEncodedImageCache& cache);

// The decode function of the store's images that came from a notebook: the full pixels of the
// JPEG data, upright. Its refusals name the notebook (its displayName, as the open's errors do)
// and the image's place in it when it was opened, counted from 1.
TDecodeFunction NotebookDecodeFunction(const std::string& displayName, int position);

// Encodes image i of the store from its full pixels (decoded when they are not at hand), the one
// thing the saves ask of the windows for an image without JPEG data of its own.
TPixelEncoder PixelEncoderOf(const TImageStore& store);

// What Save Notebook, Create EXE and Save All Images write: the notebook's content
// (NotebookContentOf of the notebook) with the store's pixels, each image named in errors by its
// strip caption, "Frame <n> <name>". The store must outlive the content.
NotebookContent NotebookContentOf(const TImageStore& store);

}  // namespace kn
