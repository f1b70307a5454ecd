#pragma once

// The images of a notebook file on their way in and out of the image store.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <string>

#include "mainwindow/ImageStore.h"
#include "metadata/ImageParams.h"
#include "notebook/EncodedImageCache.h"
#include "notebook/NotebookContent.h"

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

// Encodes image i of the store from its full pixels (decoded when they are not at hand), the one
// thing the saves ask of the windows for an image without JPEG data of its own.
TPixelEncoder PixelEncoderOf(const TImageStore& store);

// What Save Notebook, Create EXE and Save All Images write: the notebook's content
// (NotebookContentOf of the notebook) with the store's pixels, each image named in errors by its
// strip caption, "Frame <n> <name>". The store must outlive the content.
NotebookContent NotebookContentOf(const TImageStore& store);

}  // namespace kn
