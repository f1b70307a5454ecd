#pragma once

// What of a JPEG's metadata describes the layout of the file it came from: the multi-picture
// index (APP2 "MPF") counts byte offsets to the images behind the end of the picture, and a
// motion photo's XMP names the video and images appended to the file by their offset or length.
// A file whose pixels are encoded anew does not carry those appended images, so these
// descriptions would point at bytes of something else.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kn {

// Whether the segment is the multi-picture index.
bool IsFileLayoutSegment(uint8_t marker, std::span<const uint8_t> payload);

// What a segment becomes in a JPEG encoded anew: dropped (the multi-picture index), replaced (an
// XMP segment without its properties that describe appended data), or kept as it is.
struct TSegmentForEncoding {
    bool Drop = false;
    std::optional<std::vector<uint8_t>> Replaced;
};
TSegmentForEncoding SegmentForNewEncoding(uint8_t marker, std::span<const uint8_t> payload);

}  // namespace kn
