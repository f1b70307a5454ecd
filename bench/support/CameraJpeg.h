#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap/ImageBitmap.h"

namespace kn::bench {

// Smooth shapes with fine grain over them, which compresses like a photograph.
TImageBitmap CameraLikePicture(int width, int height, uint64_t seed);

// Writes such a picture as a camera would: JPEG quality 92 with an EXIF block (make, model,
// dates, exposure, GPS position) and a 160 x 120 thumbnail.
void WriteCameraJpeg(const std::string& path, int width, int height, uint64_t seed);

}  // namespace kn::bench
