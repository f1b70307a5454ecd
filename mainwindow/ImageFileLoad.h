#pragma once

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metadata/ImageParams.h"
#include "notebook/EncodedImageCache.h"
#include "widgets/ImagePixels.h"

namespace kn {

// One picture of an image file, ready for the image store: the strip's thumbnail, the full
// size, the record as the file gave it, the private copy of the file's bytes and a decoder of
// the picture's full pixels from them.
struct TPreparedImage {
    QImage Thumbnail;
    QSize Size;
    std::unique_ptr<TImageParams> Params;
    std::shared_ptr<const TCachedImageFile> Copy;
    TDecodeFunction Decode;
    // A decoder of the picture at reduced scales, for the formats that have them (else null).
    TReducedDecodeFunction DecodeReduced;
    // What the preview shows of the picture, when it was decoded with the thumbnail: the full
    // pixels Decode makes of the copy, or a stand-in DecodeReduced made at the scale the preview
    // needs.
    QImage Full;
};

// The size of a picture as the user sees it: width and height swapped by the EXIF Orientations
// that turn it a quarter (5 to 8).
QSize UprightSize(int width, int height, int orientation);

// The pictures of one file, ready for the image store.
struct TPreparedFile {
    std::vector<TPreparedImage> Pictures;
    // Pictures of the file past the most one file adds (kMaxPicturesPerFile), left out.
    int32_t LeftOut = 0;
};

// Every picture of the file at `path` (a GIF's frames, an icon's sizes, a TIFF's pages; the first
// kMaxPicturesPerFile of them), each decoded once, behind the wall: a JPEG at libjpeg's reduced
// scale for its thumbnail, other formats in full. The file is read once (its metadata by the
// engine here) and its bytes copied into `cache`, from which the full pixels are decoded when
// asked for. Thumbnails, sizes and full pixels are upright by the record's EXIF Orientation; the
// record and the bytes keep the tag as stored. Raises kn::Error naming the file when it cannot be
// read or decoded; nothing is returned then.
// With `decodeLast`, the last picture is decoded for the preview too (left out when that decode
// fails: it is then tried again, and its error reported, when it is asked for): at the reduced
// scale a preview of `previewBox` needs, where the format has reduced scales and the box is
// given, else in full.
TPreparedFile LoadImageFileForStore(const std::string& path, int thumbBox,
                                    TEncodedImageCache& cache, bool decodeLast = false,
                                    QSize previewBox = QSize());

// What loading one file gave: its pictures, or (called) the error that stopped it raised.
using TPreparedOutcome = std::function<TPreparedFile()>;

// LoadImageFileForStore of every file on a pool of threads (a few files ahead of the one taken),
// each file's outcome handed to take(index, outcome) on the calling thread, in the order of the
// files, as soon as it and every file before it are loaded. showWaiting(index), when given, is
// called first with the file about to be waited for, and then now and then while it is decoded,
// on the calling thread. The last file, whose last picture is the one shown once the command
// ends, is loaded first with its picture for a preview of `previewBox` (decodeLast), while the
// pool makes the others.
void LoadImageFilesInOrder(
    const std::vector<std::string>& paths, int thumbBox, TEncodedImageCache& cache,
    const std::function<void(size_t index, const TPreparedOutcome& outcome)>& take,
    const std::function<void(size_t index)>& showWaiting = {}, QSize previewBox = QSize());

}  // namespace kn
