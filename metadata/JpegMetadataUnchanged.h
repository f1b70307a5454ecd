#pragma once

#include <cstdint>
#include <span>

#include "metadata/ImageParams.h"

namespace kn {

// Whether the record still holds exactly the metadata the JPEG reader took from `jpeg` (the
// file's bytes from its start, at least up to its first scan), so that the file may be written
// again as the very bytes it is: nothing else decides it. Its inputs are the record's own change
// tracking and the file's segments:
// - the resolution is the one it was loaded with (DpiAsLoaded);
// - the IPTC list was not changed since it was parsed (its user-changed flag), or it is empty
//   and the file holds no IPTC data;
// - the EXIF came from the file's block and no part of it changed since (ExifOrigin), or it was
//   made for a file without one and not edited since (MadeExifUnedited); a record without EXIF
//   has no origin either;
// - the XMP packet is the one of the file's first XMP segment, or empty without one;
// - the marker list holds the file's APPn and COM segments, in their order, byte for byte (a
//   cleared EXIF block, a segment added or rebuilt since make it differ).
// False when `jpeg` holds no JPEG image or its segments cannot be walked up to the first scan.
bool JpegMetadataUnchanged(const TImageParams& record, std::span<const uint8_t> jpeg);

}  // namespace kn
