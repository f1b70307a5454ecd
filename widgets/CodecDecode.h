#pragma once

#include <cstdint>
#include <string>

#include "codec/ImageFormat.h"
#include "widgets/ImagePixels.h"

namespace kn {

// The decode function the image store keeps with an image that came from a file: a decode helper
// decodes the stored bytes in the file's format behind the wall (the store keeps the record made
// when the file was added), the picture turned upright by the EXIF Orientation the bytes carry.
// `name` names the image in errors; `index` is the picture's place in a file of several (a GIF's
// frame, an icon's size).
TDecodeFunction CodecDecodeFunction(TImageFormat format, std::string name, int32_t index = 0);

// The same at a reduced scale, for the formats whose decoder offers one (JPEG, through libjpeg's
// scaled decoding); null for the others, which are decoded whole.
TReducedDecodeFunction CodecReducedDecodeFunction(TImageFormat format, std::string name);

}  // namespace kn
