/*
 * Writes one alpha value into every pixel whose red, green and blue each fall within inclusive
 * per-channel bounds.
 */
#include "platform/bitmap/TransparentColors.h"

namespace kn {

void SetTransparentColors(TImageBitmap& bitmap, TRgb lower, TRgb upper, std::uint8_t alpha) {
    // Done first so every pixel is four bytes with alpha last, which the stride and p[3] below
    // rely on.
    ConvertPixelFormat(bitmap, TPixelFormat::Rgba32);
    std::uint8_t* p = bitmap.Data();
    std::uint8_t* end = p + bitmap.SizeBytes();
    for (; p < end; p += 4) {
        if (p[0] >= lower.r && p[0] <= upper.r && p[1] >= lower.g && p[1] <= upper.g &&
            p[2] >= lower.b && p[2] <= upper.b) {
            p[3] = alpha;
        }
    }
}

}  // namespace kn
