#pragma once

// JPEG files through the metadata engine's reader and writer (Qt's JPEG writer would drop every
// metadata segment).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// Pixels and every metadata segment into the record, decoded in this process (the decode helper
// does it behind its limits). A picture damaged part way keeps the lines decoded before the
// damage; one with no line at all raises kn::Error, TooLargeToOpen when libjpeg ran out of
// memory, TookTooLong past maxSeconds (above 0). With `scaleEighths` from 1 to 8, the picture is
// decoded at that many eighths of its size (each side rounded up) instead of the scale the
// record's JpegScale chooses.
TImageBitmap DecodeJpegHere(std::span<const uint8_t> bytes, const std::string& name,
                            TImageParams& params, int32_t scaleEighths = 0, double maxSeconds = 0);

// The file with the record's JPEG settings and metadata segments.
std::vector<uint8_t> EncodeJpegImage(const TImageBitmap& bitmap, TImageParams& params,
                                     const std::string& name);

}  // namespace kn
