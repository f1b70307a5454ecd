#pragma once

// The metadata of real camera files given to pictures made by a benchmark, so that reading and
// saving are measured on what cameras write: maker notes of several layouts, GPS, lens tags,
// EXIF thumbnails, IPTC, XMP and an ICC profile. The segments come from the camera files of the
// metadata tests.

#include <cstdint>
#include <span>
#include <vector>

namespace kn::bench {

// The camera files whose EXIF blocks there are to give.
inline constexpr int kCameraMetadataCount = 8;

// The JPEG file with its metadata replaced by that of camera file `index` (0 to
// kCameraMetadataCount - 1): its EXIF block, then the XMP, ICC and IPTC segments of a photo
// library's file, in the order a save writes them, so that a save that changes nothing gives the
// file back byte for byte. The tables, frame and scans stay as they are. Exits the benchmark when
// a file is missing or not a well-formed JPEG file.
std::vector<uint8_t> WithCameraMetadata(std::span<const uint8_t> jpeg, int index);

}  // namespace kn::bench
