#pragma once

// The images of a notebook file on their way in and out of the image store.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <string>

#include "editor/ImageStore.h"
#include "metadata/ImageParams.h"

namespace kn {

// One image read from a notebook's staged JPEG file, ready to be appended to the image store.
struct TNotebookImage {
    QByteArray encoded;  // the file's bytes, kept as the image's encoded copy
    QImage thumbnail;    // fitted into the strip's thumbnail box
    QSize size;          // the full picture's size
    std::unique_ptr<TImageParams> params = std::make_unique<TImageParams>();
};

// Reads a staged "<n>_Image.jpg": its bytes, its metadata into the record and its thumbnail
// (decoded at a reduced scale). Raises kn::Error naming the file when it is not a JPEG image.
TNotebookImage LoadNotebookImage(const std::string& path, int thumbnailBox);

// The full pixels of a JPEG image kept as bytes; the decode function of the store's images that
// came from a notebook. Raises kn::Error.
QImage DecodeJpegBytes(const QByteArray& encoded);

// Whether the bytes are a JPEG file (they start with a start-of-image marker and another marker).
bool IsJpegData(const QByteArray& bytes);

// Writes image `index` of the store as a JPEG file with its metadata, from a copy of its record
// (the store's records stay as they are). An image that came as a JPEG file, whose pixels are
// therefore those of its bytes, keeps its compressed data as it is: only the metadata segments
// are written anew. Other images are encoded from their pixels. The file is written through a
// temporary file beside `path`. Raises kn::Error.
void WriteNotebookImage(const TImageStore& store, int index, const std::string& path);

}  // namespace kn
