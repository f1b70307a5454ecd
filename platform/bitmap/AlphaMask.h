#pragma once

// A 1-bit transparency mask, for formats that store transparency as one bit per pixel (icons,
// GIF's transparent colour) rather than as an alpha channel.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// Rows from top to bottom, each (width + 7) / 8 bytes, the leftmost pixel in the most significant
// bit of its byte; a set bit marks an opaque pixel, a clear bit a transparent one.
class TAlphaMask {
public:
    TAlphaMask() = default;
    TAlphaMask(int width, int height);  // every pixel transparent; sizes checked as for bitmaps

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t RowBytes() const { return (std::size_t(width_) + 7) / 8; }
    const std::uint8_t* Row(int y) const { return bits_.data() + std::size_t(y) * RowBytes(); }
    std::uint8_t* Row(int y) { return bits_.data() + std::size_t(y) * RowBytes(); }

    bool Opaque(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void SetOpaque(int x, int y, bool opaque);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bits_;
};

// Opaque where the pixel's alpha is at least `threshold`; every pixel of an Rgb24 bitmap is
// opaque.
TAlphaMask MakeAlphaMask(const TImageBitmap& bitmap, std::uint8_t threshold = 128);

// Sets the alpha of every pixel to 255 where the mask is opaque and to 0 where it is not,
// converting the bitmap to Rgba32. Throws kn::Error when the sizes differ.
void ApplyAlphaMask(TImageBitmap& bitmap, const TAlphaMask& mask);

}  // namespace kn
