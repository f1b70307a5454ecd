#pragma once

// Writing JPEG images: pixels through libjpeg, with the record's metadata segments rebuilt and
// every kept segment written back in sorted order.
//
// Before writing, the record's marker list is brought up to date (the rebuilt segments stay in
// it after the save): the DPI goes into the resolution resource of the first APP13; the IPTC
// resource of the first APP13 is rebuilt when the IPTC list was changed (its other resources
// stay, a stale IPTC digest goes); every EXIF APP1 is replaced by one built from the record when
// it has EXIF; the first XMP APP1 is replaced by the record's packet. A segment too long for JPEG
// fails the save before anything is written (an EXIF block first loses its thumbnail).
//
// The record's settings used: JpegColorSpace (0 RGB, 1 gray, 2 YCbCr, 3 CMYK, 4 YCCK),
// JpegQuality, JpegDctMethod, JpegChromaSubsampling, JpegOptimalHuffman, JpegSmooth,
// JpegProgressive, DpiX and DpiY (written as the JFIF density; 0 is written as 300).
//
// A picture with alpha is written as it looks laid over white, by every writer here: the notebook's
// images, executables, Save All Images and EXIF thumbnails all come through them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"
#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// Saves through a temporary file beside `path` that replaces it only when everything was
// written; a failure raises kn::Error and leaves the old file as it was. Sets the record's
// FileName and FileType (3).
void SaveJpegFile(const std::string& path, const TImageBitmap& bitmap, TImageParams& params);

// Saves at the stream's position, preceded by the 12-byte JPEG stream header when asked; the
// stream is left right after the JPEG data. Raises kn::Error.
void SaveJpegStream(TMemoryStream& stream, const TImageBitmap& bitmap, TImageParams& params,
                    bool streamHeaders = false);

// Saves into a sink (for callers with streams of their own). Raises kn::Error, also for a sink
// that refuses the bytes.
void SaveJpegToSink(TByteSink& sink, const TImageBitmap& bitmap, TImageParams& params);

// Rewrites an existing JPEG image with the record's metadata segments without decoding or
// re-encoding its pixels: the frame, tables and scans of `jpeg` are copied as they are. Used when
// an image that came from a JPEG file is saved with unchanged pixels; EXIF made for it at Add is
// written only once it was edited (TMadeExif::LeaveOutUnedited). Raises kn::Error when the
// data holds no JPEG image or a segment is too long.
void RewriteJpegSegments(std::span<const uint8_t> jpeg, TImageParams& params, TByteSink& sink);
void RewriteJpegFileSegments(std::span<const uint8_t> jpeg, const std::string& path,
                             TImageParams& params);

// The payload length of the APP13 segment that a save would write the IPTC list in (the first
// Photoshop APP13 of `list` with its other resources, or a new one); 0 when none would be.
size_t IptcSegmentPayloadLength(const TJpegMarkerList& list, const TIPTCInfoList& iptc);

// What a save does with EXIF that was made for an image whose file held none (RememberMadeExif)
// while nobody has edited it: a picture encoded anew gets it, as every JPEG the program encodes
// gets EXIF; a file whose segments are rewritten keeps to the segments it held.
enum class TMadeExif : uint8_t { Write, LeaveOutUnedited };

// The metadata steps of a save, on their own: resolution resource, IPTC, EXIF, XMP.
void RebuildJpegSegments(TImageParams& params, TMadeExif made = TMadeExif::Write);
// Raises kn::Error, naming `target`, when a segment of the marker list is too long for JPEG.
void CheckSegmentLengths(const TImageParams& params, const std::string& target);
// The DPI into the resolution resource (0x03ED) of the first APP13 segment, when it has one with
// at least 16 data bytes.
void UpdateResolutionResource(TImageParams& params);

// Puts the segments in writing order: the EXIF APP1 first, the first XMP APP1 next, then the
// others by marker byte, the chunks of a split ICC profile by their sequence number; segments
// that compare equal keep their order, so repeated saves never reorder comments or the APP13
// segments.
void SortSegmentsForWriting(TJpegMarkerList& list);

struct TJpegSegmentToWrite {
    uint8_t Marker = 0;
    std::span<const uint8_t> Payload;
};
// The segments a JPEG file gets behind its start of image (and its JFIF APP0), in writing order:
// the list sorted, its APP14 segments left out and `adobe`, when not empty, in their place, so
// that the EXIF and XMP segments come first. The spans point into the list and `adobe`.
std::vector<TJpegSegmentToWrite> SegmentsForWriting(TJpegMarkerList& list,
                                                    std::span<const uint8_t> adobe);

// Encodes the bitmap with the record's JPEG settings and writes the record's marker list sorted
// in writing order, with the Adobe segment the colour model needs in the place of the list's own
// APP14 segments, and without what describes the old file's layout (FileLayout.h), which stays
// in the record. The marker list is not rebuilt here.
void EncodeJpegStream(TByteSink& sink, const TImageBitmap& bitmap, TImageParams& params,
                      TProgressRecord& progress);

}  // namespace kn
