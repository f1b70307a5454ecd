#pragma once

// The images of a notebook file on their way in and out of the image store.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <span>
#include <string>

#include "mainwindow/ImageStore.h"
#include "metadata/ByteSink.h"
#include "metadata/ImageParams.h"
#include "notebook/EncodedImageCache.h"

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

// Reads a staged "<n>_Image.jpg" in pieces (its metadata and a thumbnail decoded at a reduced
// scale) and moves it into `cache`. Raises NotebookImageDamaged for a file that is no JPEG image
// it can show, kn::Error when the file cannot be read or moved.
TNotebookImage LoadNotebookImage(const std::string& path, int thumbnailBox,
                                 TEncodedImageCache& cache);

// The full pixels of a JPEG image kept as bytes; the decode function of the store's images that
// came from a notebook. Raises kn::Error.
QImage DecodeJpegBytes(const QByteArray& encoded);

// Whether the bytes are a JPEG file (they start with a start-of-image marker and another marker).
bool IsJpegData(std::span<const uint8_t> bytes);

// Writes image `index` of the store as a JPEG file with its metadata, from a copy of its record
// (the store's records stay as they are). An image that came as a JPEG file, whose pixels are
// therefore those of its bytes, keeps its compressed data as it is: the file's very bytes while
// its metadata is unchanged since it was added or opened, else with only the metadata segments
// written anew (WriteJpegFileInto); one kept in the image cache as a file is copied from it in
// pieces, bytes behind its JPEG data included. Other images are encoded from their pixels. The
// file is written through a temporary file beside `path`; errors name the image by `shownName`,
// the name the user knows it by, not by the staged file. Raises kn::Error.
void WriteNotebookImage(const TImageStore& store, int index, const std::string& path,
                        const std::string& shownName);
// The same into a sink; `name` names the file being written in errors.
void WriteNotebookImageInto(const TImageStore& store, int index, TByteSink& sink,
                            const std::string& name);

}  // namespace kn
