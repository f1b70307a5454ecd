#pragma once

#include <cstdint>
#include <vector>

namespace kn {

class TImageBitmap;

// Encodes a picture as a baseline YCbCr JPEG (2 x 2 chroma subsampling) at the given quality,
// the form of an EXIF thumbnail. Alpha is dropped. Raises kn::Error when libjpeg fails.
std::vector<uint8_t> EncodeThumbnailJpeg(const TImageBitmap& image, int quality);

// Both this and DecodeThumbnailJpeg (TiffThumbnail.h) go through the engine's one JPEG codec
// (JpegReader.h, JpegWriter.h); they are defined in JpegThumbnail.cpp.

}  // namespace kn
