/*
 * Owns and manages the TImageBitmap pixel buffer. Allocate is the single place sizes are checked,
 * and both the constructor and Clone go through it. The moves reset the source to an empty Rgb24
 * bitmap. The free functions change the format or flatten alpha by building a new bitmap and
 * moving it over the old one.
 */
#include "platform/bitmap/ImageBitmap.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/base/Error.h"

namespace kn {

namespace {

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

int ChannelCount(TPixelFormat format) {
    // Any format other than Rgba32 is treated as three channels.
    return format == TPixelFormat::Rgba32 ? 4 : 3;
}

TImageBitmap::TImageBitmap(int width, int height, TPixelFormat format) {
    Allocate(width, height, format);
}

TImageBitmap::TImageBitmap(TImageBitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      format_(std::exchange(other.format_, TPixelFormat::Rgb24)),
      pixels_(std::move(other.pixels_)) {
    // A moved-from vector is left in an unspecified state; clearing it keeps the source consistent
    // with its 0 x 0 size.
    other.pixels_.clear();
}

TImageBitmap& TImageBitmap::operator=(TImageBitmap&& other) noexcept {
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        format_ = std::exchange(other.format_, TPixelFormat::Rgb24);
        pixels_ = std::move(other.pixels_);
        other.pixels_.clear();
    }
    return *this;
}

void TImageBitmap::Allocate(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        throw Error("Cannot make a picture of " + SizeText(width, height) +
                    " pixels: each side must lie between 0 and " + std::to_string(kMaxSide));
    }
    // The product is taken in 64 bits because 65535 x 65535 x 4 overflows int. The cap of 1 << 30
    // bytes is reported as 1024 MB.
    const std::int64_t bytes =
        std::int64_t{width} * std::int64_t{height} * std::int64_t{ChannelCount(format)};
    if (bytes > kMaxBytes) {
        throw Error("Cannot make a picture of " + SizeText(width, height) +
                    " pixels: it would need more than " + std::to_string(kMaxBytes >> 20) + " MB");
    }
    // The buffer is built in a local first, so a failed check or allocation leaves the existing
    // picture untouched.
    std::vector<std::uint8_t> pixels;
    try {
        pixels.assign(std::size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory for a picture of " + SizeText(width, height) + " pixels");
    }
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    format_ = format;
}

void TImageBitmap::Clear() {
    width_ = 0;
    height_ = 0;
    format_ = TPixelFormat::Rgb24;
    // Swapping with an empty vector frees the capacity, which clear() alone would keep.
    std::vector<std::uint8_t>().swap(pixels_);
}

TImageBitmap TImageBitmap::Clone() const {
    TImageBitmap copy(width_, height_, format_);
    // An empty vector's data() may be null, and memcpy with a null pointer is undefined even for
    // zero bytes.
    if (!pixels_.empty()) {
        std::memcpy(copy.pixels_.data(), pixels_.data(), pixels_.size());
    }
    return copy;
}

void TImageBitmap::CheckInside(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw Error("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") lies outside a picture of " + SizeText(width_, height_) + " pixels");
    }
}

TRgba TImageBitmap::PixelAt(int x, int y) const {
    CheckInside(x, y);
    const std::uint8_t* p = Row(y) + std::size_t(x) * Channels();
    return TRgba{p[0], p[1], p[2], HasAlpha() ? p[3] : std::uint8_t{255}};
}

void TImageBitmap::SetPixel(int x, int y, TRgba colour) {
    CheckInside(x, y);
    std::uint8_t* p = Row(y) + std::size_t(x) * Channels();
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    if (HasAlpha()) {
        p[3] = colour.a;
    }
}

bool TImageBitmap::operator==(const TImageBitmap& other) const {
    // The pixels are compared byte by byte, so two bitmaps are equal only when their format
    // matches too.
    return width_ == other.width_ && height_ == other.height_ && format_ == other.format_ &&
           pixels_ == other.pixels_;
}

void ConvertPixelFormat(TImageBitmap& bitmap, TPixelFormat format) {
    if (bitmap.Format() == format) {
        return;
    }
    // The new bitmap starts zeroed and is filled row by row; only afterwards does it replace the
    // original.
    TImageBitmap converted(bitmap.Width(), bitmap.Height(), format);
    const int inStep = bitmap.Channels();
    const int outStep = converted.Channels();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* in = bitmap.Row(y);
        std::uint8_t* out = converted.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, in += inStep, out += outStep) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            if (outStep == 4) {
                out[3] = 255;
            }
        }
    }
    bitmap = std::move(converted);
}

void RowOnWhite(const std::uint8_t* rgba, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        const unsigned a = rgba[3];
        // A worked case: a black pixel with a = 128 gives (0 + 255 x 127 + 127) / 255 = 127. With
        // a = 255 the colour comes back unchanged, and with a = 0 the result is 255. The numerator
        // never exceeds 65152, so unsigned arithmetic is enough.
        for (int c = 0; c < 3; ++c) {
            // Straight alpha over white, rounded to nearest.
            rgb[c] = static_cast<std::uint8_t>((rgba[c] * a + 255u * (255u - a) + 127u) / 255u);
        }
    }
}

void FlattenOnWhite(TImageBitmap& bitmap) {
    if (!bitmap.HasAlpha()) {
        return;
    }
    // Every Rgba32 row is written into a separate Rgb24 bitmap, since RowOnWhite cannot work in
    // place.
    TImageBitmap flat(bitmap.Width(), bitmap.Height(), TPixelFormat::Rgb24);
    for (int y = 0; y < bitmap.Height(); ++y) {
        RowOnWhite(bitmap.Row(y), flat.Row(y), bitmap.Width());
    }
    bitmap = std::move(flat);
}

}  // namespace kn
