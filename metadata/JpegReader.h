#pragma once

// Reading JPEG images: pixels through libjpeg, and the file's segments and metadata into the
// image's parameter record.
//
// Every APPn and COM segment but the file's first APP0 is kept in the record's marker list in
// file order; the IPTC datasets of the first APP13 that parses, the EXIF fields of the first EXIF
// APP1 and the packet of the first XMP APP1 go into the record; the DPI comes from the JFIF
// density or, when that says 1 x 1, from EXIF.
//
// The record's settings that steer a read: JpegScale (0 automatic: the largest of 1/8, 1/4, 1/2
// and 1 that still gives at least the record's Width x Height; 1 full, 2 half, 3 quarter,
// 4 eighth), JpegDctMethod, JpegAutoOrientation (turn the picture upright by its EXIF
// Orientation, which then becomes 1) and JpegExifThumbnailMode (deliver the EXIF thumbnail,
// upright, instead of the picture when the file has one).
//
// Pixels arrive as 24-bit RGB whatever the file's colour model (gray, RGB, YCbCr, CMYK, YCCK).

#include <cstdint>
#include <span>
#include <string>

#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The largest picture decoded unless the caller says otherwise (a 20000 x 10000 panorama fits).
inline constexpr int64_t kDefaultJpegPixelCap = 200'000'000;

// The scale a read decodes a picture of width x height at, as 1/denominator: the record's
// JpegScale, or with JpegScale 0 the smallest of 1, 1/2, 1/4 and 1/8 that still gives at least
// the record's Width and Height (full size when they are not set).
int JpegScaleDenominator(int64_t width, int64_t height, const TImageParams& params);

struct TJpegReadOptions {
    // Header and metadata only: no pixels are decoded and the bitmap is left alone; the record's
    // Width and Height become the file's.
    bool ParamsOnly = false;
    // IPTC, EXIF and XMP into the record. Off for a JPEG inside another container (the EXIF
    // thumbnail, TIFF, PSD), so a thumbnail's own metadata is never read.
    bool ReadMetadata = true;
    // Take CMYK samples the other way round from what the file's Adobe segment implies.
    bool InvertCmyk = false;
    // Off: chroma doubled by repeating samples, about a third quicker; for thumbnails.
    bool SmoothUpsampling = true;
    // At most this many lines are decoded; negative: all.
    int32_t LineLimit = -1;
    // 1 to 8: the picture at that many eighths of its size (each side rounded up), in place of
    // the scale the record's JpegScale chooses; the record's JpegScaleUsed still tells that one.
    int32_t ScaleEighths = 0;
    // A picture whose output would have more pixels is refused before any pixel memory is taken.
    int64_t MaxPixels = kDefaultJpegPixelCap;
    // Above 0: the decode of the pixels is given up after this many seconds.
    double MaxSeconds = 0;
};

struct TJpegReadResult {
    // Lines decoded into the bitmap (0 for params-only and for a delivered EXIF thumbnail).
    int32_t Lines = 0;
    // Why the read stopped early (libjpeg's message, the pixel cap, no JPEG data); empty when it
    // did not. progress.Aborting is set whenever this is set. LoadJpegFile puts the file's path
    // in front; reads from memory or a stream leave naming the source to their caller.
    std::string Error;
    // The decode was given up at options.MaxSeconds (Error says so too).
    bool TimedOut = false;
};

// Reads the JPEG that starts within the first 150 bytes of `data`. A libjpeg error does not
// raise: the lines decoded so far stay in the bitmap, the segments and metadata are still
// loaded, progress.Aborting is set and the result says why. `bitmap` may be null for ParamsOnly.
TJpegReadResult DecodeJpegStream(std::span<const uint8_t> data, TImageBitmap* bitmap,
                                 TImageParams& params, TProgressRecord& progress,
                                 const TJpegReadOptions& options = {});

// The same from a file, reading only the bytes libjpeg needs (a params-only read stops at the
// first scan). Raises kn::Error, naming the file, when it cannot be opened or read.
TJpegReadResult LoadJpegFile(const std::string& path, TImageBitmap* bitmap, TImageParams& params,
                             TProgressRecord& progress, const TJpegReadOptions& options = {});

// The same from a stream at its position. The stream may start with the 12-byte JPEG stream
// header ("JFIF", a zero byte, three zero bytes, the 32-bit little-endian length of the JPEG data);
// with it, the stream is left right after that many bytes, without it at its end.
TJpegReadResult LoadJpegStream(TMemoryStream& stream, TImageBitmap* bitmap, TImageParams& params,
                               TProgressRecord& progress, const TJpegReadOptions& options = {});

}  // namespace kn
