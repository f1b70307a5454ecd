#pragma once

// Making a range of colours transparent (the transparent colour of saved PNG files and icons).

#include <cstdint>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

struct TRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const TRgb&) const = default;
};

// Writes `alpha` into every pixel whose red, green and blue each lie within the bounds of the two
// colours (inclusive); other pixels keep their alpha. An Rgb24 bitmap becomes Rgba32 first, with
// every pixel opaque. A channel whose lower bound is above its upper bound matches nothing.
void SetTransparentColors(TImageBitmap& bitmap, TRgb lower, TRgb upper, std::uint8_t alpha);

}  // namespace kn
