#pragma once

// TIFF: pixels are read through Qt, the metadata through the engine's TIFF reader; files are
// written by the engine's directory writer around pixel strips of our own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// The EXIF, GPS, IPTC and XMP data, codec settings and resolution of directory `index` into the
// record. A file the reader refuses leaves the record as the pixel decoder filled it.
void ReadTiffMetadata(std::span<const uint8_t> bytes, TImageParams& params, int32_t index);

// A little-endian TIFF file: uncompressed RGB (or RGBA) strips, the record's metadata
// directories, its IPTC and XMP tags.
std::vector<uint8_t> EncodeTiffImage(const TImageBitmap& bitmap, TImageParams& params,
                                     const std::string& name);

}  // namespace kn
