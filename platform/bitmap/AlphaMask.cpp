/*
 * Converts between 1-bit transparency masks and the alpha channel of TImageBitmap. MakeAlphaMask
 * thresholds each pixel's alpha into a mask bit, and ApplyAlphaMask writes the bits back as alpha
 * 255 or 0 after forcing the bitmap to Rgba32.
 */
#include "platform/bitmap/AlphaMask.h"

#include <string>

#include "platform/base/Error.h"

namespace kn {

TAlphaMask::TAlphaMask(int width, int height) {
    if (width < 0 || height < 0 || width > TImageBitmap::kMaxSide ||
        height > TImageBitmap::kMaxSide) {
        throw Error("Cannot make a transparency mask of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    }
    // The sides are stored before the assign because RowBytes reads width_. A width of 10 gives 2
    // bytes per row, and zero bits mean every pixel starts out transparent.
    width_ = width;
    height_ = height;
    bits_.assign(RowBytes() * std::size_t(height), 0);
}

void TAlphaMask::SetOpaque(int x, int y, bool opaque) {
    std::uint8_t& byte = Row(y)[x >> 3];
    // For x = 10 this touches byte 1 with bit 0x80 >> 2 = 0x20, matching what Opaque reads back.
    const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
    byte = opaque ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

TAlphaMask MakeAlphaMask(const TImageBitmap& bitmap, std::uint8_t threshold) {
    TAlphaMask mask(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += bitmap.Channels()) {
            // The short-circuit reads p[3] only for Rgba32, because an Rgb24 pixel has just three
            // bytes.
            mask.SetOpaque(x, y, !bitmap.HasAlpha() || p[3] >= threshold);
        }
    }
    return mask;
}

void ApplyAlphaMask(TImageBitmap& bitmap, const TAlphaMask& mask) {
    if (mask.Width() != bitmap.Width() || mask.Height() != bitmap.Height()) {
        throw Error("A transparency mask of " + std::to_string(mask.Width()) + " x " +
                    std::to_string(mask.Height()) + " pixels does not fit a picture of " +
                    std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()) +
                    " pixels");
    }
    // After the conversion every pixel is 4 bytes, which is what the fixed step of 4 below
    // assumes.
    ConvertPixelFormat(bitmap, TPixelFormat::Rgba32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 4) {
            p[3] = mask.Opaque(x, y) ? 255 : 0;
        }
    }
}

}  // namespace kn
