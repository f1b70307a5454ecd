#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kn {

class TImageBitmap;

// The largest EXIF thumbnail taken, in either direction.
inline constexpr int kMaxExifThumbnailSide = 400;

struct TJpegFrameSize {
    int Width = 0;
    int Height = 0;
};

// The JPEG image that starts at `start` of `stream`, up to and including its end-of-image
// marker (or to the end of the stream when it has none); empty when `start` is outside.
std::span<const uint8_t> JpegImageAt(std::span<const uint8_t> stream, int64_t start);

// The size in the JPEG's frame header, found by walking its markers without decoding;
// nullopt when there is no readable frame header.
std::optional<TJpegFrameSize> JpegFrameSizeOf(std::span<const uint8_t> jpeg);

// Decodes an EXIF thumbnail's JPEG data into `image` (Rgb24); false when it cannot, when the JPEG
// is larger than kMaxExifThumbnailSide either way. Defined in JpegThumbnail.cpp.
bool DecodeThumbnailJpeg(std::span<const uint8_t> jpeg, TImageBitmap& image);

}  // namespace kn
