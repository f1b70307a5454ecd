#pragma once

// TImageBitmap: the Qt-free pixel buffer.
//
// Memory layout: one contiguous block, rows from top to bottom, each row tightly packed (no
// padding: RowBytes() == Width() * Channels()), pixels from left to right, channels in the order
// R, G, B (Rgb24) or R, G, B, A (Rgba32), 8 bits each. Alpha is straight (not premultiplied):
// 0 is fully transparent, 255 fully opaque.
//
// The buffer is move-only: a copy of a picture costs memory and time, so it is made explicitly
// with Clone(). A default-constructed bitmap is empty (0 x 0).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kn {

enum class TPixelFormat { Rgb24, Rgba32 };

int ChannelCount(TPixelFormat format);

// One pixel's colour; alpha is 255 for pixels of an Rgb24 bitmap.
struct TRgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const TRgba&) const = default;
};

class TImageBitmap {
public:
    // Sides above kMaxSide or a buffer above kMaxBytes are refused: such sizes come only from
    // damaged files or arithmetic gone wrong, never from a picture the program can show.
    static constexpr int kMaxSide = 65535;
    static constexpr std::int64_t kMaxBytes = std::int64_t{1} << 30;

    TImageBitmap() = default;
    // A bitmap of the given size with every byte 0 (black; transparent for Rgba32).
    // Throws kn::Error for a negative or absurd size.
    TImageBitmap(int width, int height, TPixelFormat format);

    TImageBitmap(TImageBitmap&& other) noexcept;
    TImageBitmap& operator=(TImageBitmap&& other) noexcept;
    TImageBitmap(const TImageBitmap&) = delete;
    TImageBitmap& operator=(const TImageBitmap&) = delete;

    // Replaces the content with a zeroed buffer of the new size (checked as the constructor).
    void Allocate(int width, int height, TPixelFormat format);
    void Clear();  // back to empty (0 x 0, Rgb24)
    TImageBitmap Clone() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TPixelFormat Format() const { return format_; }
    int Channels() const { return ChannelCount(format_); }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool HasAlpha() const { return format_ == TPixelFormat::Rgba32; }

    std::size_t RowBytes() const { return std::size_t(width_) * std::size_t(Channels()); }
    std::size_t SizeBytes() const { return pixels_.size(); }
    std::uint8_t* Data() { return pixels_.data(); }
    const std::uint8_t* Data() const { return pixels_.data(); }
    std::uint8_t* Row(int y) { return pixels_.data() + std::size_t(y) * RowBytes(); }
    const std::uint8_t* Row(int y) const { return pixels_.data() + std::size_t(y) * RowBytes(); }

    // Checked single-pixel access (throws kn::Error outside the picture); for picking and tests,
    // not for loops over the whole picture.
    TRgba PixelAt(int x, int y) const;
    void SetPixel(int x, int y, TRgba colour);  // alpha ignored for Rgb24

    bool operator==(const TImageBitmap& other) const;

private:
    void CheckInside(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::Rgb24;
    std::vector<std::uint8_t> pixels_;
};

// Changes the pixel format in place: Rgb24 -> Rgba32 makes every pixel opaque, Rgba32 -> Rgb24
// drops the alpha channel and keeps the colours as stored.
void ConvertPixelFormat(TImageBitmap& bitmap, TPixelFormat format);

// Lays an Rgba32 bitmap over white and makes it Rgb24: what a viewer shows of a transparent
// picture on a white page. Rgb24 bitmaps stay as they are.
void FlattenOnWhite(TImageBitmap& bitmap);

// One row of `width` Rgba32 pixels laid over white into Rgb24 pixels: the rule of FlattenOnWhite,
// for writers that take a picture row by row. `rgb` may not overlap `rgba`.
void RowOnWhite(const std::uint8_t* rgba, std::uint8_t* rgb, int width);

}  // namespace kn
