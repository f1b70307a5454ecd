#pragma once

// The one place where the JPEG reader and writer meet the EXIF block and the XMP packet: the
// payloads of their APP1 segments, loaded into and built from a parameter record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "metadata/ImageParams.h"

namespace kn {

// True when the payload is an EXIF block and was loaded into the record (the EXIF thumbnail as
// stored in the file).
bool LoadJpegExifPayload(const uint8_t* payload, size_t length, TImageParams& params);

// The EXIF block of the record with its "Exif" 00 00 prefix; the thumbnail is left out when the
// block would not fit in one segment with it. Empty when it does not fit even without it.
std::vector<uint8_t> BuildJpegExifPayload(TImageParams& params);

// The position of the packet inside an XMP payload, or nullopt when it is not one.
std::optional<size_t> XmpPacketPosition(const uint8_t* payload, size_t length);
bool LoadJpegXmpPayload(const uint8_t* payload, size_t length, TImageParams& params);
std::vector<uint8_t> BuildJpegXmpPayload(const TImageParams& params);

}  // namespace kn
