/*
 * Tests TImageBitmap's layout and rules. A pixel buffer is tightly packed rows of 3 or 4 bytes per
 * pixel, zeroed when made. Sizes are checked before anything is allocated, and so are pixel
 * coordinates. The tests also cover Clone, moves and Clear, and two helpers: ConvertPixelFormat
 * between Rgb24 and Rgba32, and FlattenOnWhite, which blends alpha over white.
 */
#include "platform/bitmap/ImageBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "platform/base/Error.h"

namespace kn {
namespace {

TEST(ImageBitmapTest, NewBitmapIsZeroedAndTightlyPacked) {
    for (TPixelFormat format : {TPixelFormat::Rgb24, TPixelFormat::Rgba32}) {
        TImageBitmap bitmap(5, 3, format);
        // Rgb24 stores 3 bytes per pixel and Rgba32 stores 4, with no padding at the end of a row.
        const std::size_t channels = format == TPixelFormat::Rgb24 ? 3 : 4;
        EXPECT_EQ(bitmap.Channels(), int(channels));
        EXPECT_EQ(bitmap.RowBytes(), 5 * channels);
        EXPECT_EQ(bitmap.SizeBytes(), 15 * channels);
        // Row(y) is Data() plus y times RowBytes(), so row 2 of a 5-wide picture starts 10 pixels
        // in.
        EXPECT_EQ(bitmap.Row(2), bitmap.Data() + 10 * channels);
        EXPECT_FALSE(bitmap.Empty());
        for (std::size_t i = 0; i < bitmap.SizeBytes(); ++i) {
            ASSERT_EQ(bitmap.Data()[i], 0);
        }
    }
}

TEST(ImageBitmapTest, PixelsSitWhereTheLayoutSays) {
    TImageBitmap bitmap(4, 2, TPixelFormat::Rgba32);
    bitmap.SetPixel(3, 1, TRgba{1, 2, 3, 4});
    // Offset (y * width + x) * channels: (1 * 4 + 3) * 4 = 28 bytes, with channels in r, g, b, a
    // order.
    const std::uint8_t* p = bitmap.Data() + (1 * 4 + 3) * 4;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 4);
    EXPECT_EQ(bitmap.PixelAt(3, 1), (TRgba{1, 2, 3, 4}));

    TImageBitmap rgb(2, 1, TPixelFormat::Rgb24);
    rgb.SetPixel(1, 0, TRgba{7, 8, 9, 10});
    // An Rgb24 bitmap drops the alpha of 10 when storing and reads back 255.
    EXPECT_EQ(rgb.PixelAt(1, 0), (TRgba{7, 8, 9, 255}));  // no alpha channel: opaque
}

TEST(ImageBitmapTest, EmptyBitmaps) {
    TImageBitmap none;
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.SizeBytes(), 0u);
    // A side of zero in either direction makes the bitmap empty, and a clone of it is empty too.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 7}, std::pair{7, 0}}) {
        TImageBitmap bitmap(w, h, TPixelFormat::Rgb24);
        EXPECT_TRUE(bitmap.Empty()) << w << " x " << h;
        EXPECT_EQ(bitmap.Clone().SizeBytes(), 0u);
    }
    TImageBitmap cleared(3, 3, TPixelFormat::Rgba32);
    cleared.Clear();
    EXPECT_TRUE(cleared.Empty());
    // Clear also resets the format to Rgb24, not only the size.
    EXPECT_EQ(cleared.Format(), TPixelFormat::Rgb24);
}

TEST(ImageBitmapTest, AbsurdSizesAreRefused) {
    struct Case {
        int width;
        int height;
        TPixelFormat format;
    } cases[] = {
        {-1, 10, TPixelFormat::Rgb24},
        {10, -1, TPixelFormat::Rgb24},
        {TImageBitmap::kMaxSide + 1, 1, TPixelFormat::Rgb24},
        {1, TImageBitmap::kMaxSide + 1, TPixelFormat::Rgb24},
        {65535, 65535, TPixelFormat::Rgba32},  // 17 GB: would overflow 32-bit arithmetic
        {20000, 20000, TPixelFormat::Rgb24},   // 1.2 GB
    };
    for (const Case& c : cases) {
        EXPECT_THROW(TImageBitmap(c.width, c.height, c.format), Error)
            << c.width << " x " << c.height;
        // A refused reallocation leaves the bitmap as it was.
        TImageBitmap kept(2, 2, TPixelFormat::Rgb24);
        kept.SetPixel(1, 1, TRgba{9, 9, 9});
        // Allocate must refuse before touching the old buffer: width and pixel (1, 1) are checked
        // afterwards.
        EXPECT_THROW(kept.Allocate(c.width, c.height, c.format), Error);
        EXPECT_EQ(kept.Width(), 2);
        EXPECT_EQ(kept.PixelAt(1, 1), (TRgba{9, 9, 9}));
    }
    // The largest side is allowed when the buffer stays within the limit.
    EXPECT_NO_THROW(TImageBitmap(TImageBitmap::kMaxSide, 2, TPixelFormat::Rgba32));
}

TEST(ImageBitmapTest, PixelAccessOutsideThePictureIsRefused) {
    TImageBitmap bitmap(3, 2, TPixelFormat::Rgb24);
    // Valid coordinates run from 0 to width - 1 and 0 to height - 1; 3 and 2 are each one past the
    // end.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{3, 0}, std::pair{0, 2}}) {
        EXPECT_THROW(bitmap.PixelAt(x, y), Error) << x << ", " << y;
        EXPECT_THROW(bitmap.SetPixel(x, y, TRgba{}), Error) << x << ", " << y;
    }
}

TEST(ImageBitmapTest, CloneIsIndependentAndMoveEmptiesTheSource) {
    TImageBitmap original(2, 2, TPixelFormat::Rgb24);
    original.SetPixel(0, 0, TRgba{10, 20, 30});
    TImageBitmap copy = original.Clone();
    // Equality compares contents, which is why changing one pixel of the copy breaks it.
    EXPECT_EQ(copy, original);
    copy.SetPixel(0, 0, TRgba{1, 1, 1});
    EXPECT_EQ(original.PixelAt(0, 0), (TRgba{10, 20, 30}));
    EXPECT_FALSE(copy == original);

    TImageBitmap moved = std::move(original);
    EXPECT_EQ(moved.PixelAt(0, 0), (TRgba{10, 20, 30}));
    // A moved-from bitmap is left empty, holding 0 bytes.
    EXPECT_TRUE(original.Empty());  // NOLINT(bugprone-use-after-move): defined by the class
    EXPECT_EQ(original.SizeBytes(), 0u);
}

TEST(ImageBitmapTest, FormatConversionKeepsColours) {
    TImageBitmap bitmap(2, 1, TPixelFormat::Rgb24);
    bitmap.SetPixel(0, 0, TRgba{1, 2, 3});
    bitmap.SetPixel(1, 0, TRgba{250, 251, 252});
    ConvertPixelFormat(bitmap, TPixelFormat::Rgba32);
    EXPECT_EQ(bitmap.Format(), TPixelFormat::Rgba32);
    EXPECT_EQ(bitmap.PixelAt(0, 0), (TRgba{1, 2, 3, 255}));
    EXPECT_EQ(bitmap.PixelAt(1, 0), (TRgba{250, 251, 252, 255}));

    bitmap.SetPixel(1, 0, TRgba{250, 251, 252, 0});
    // Dropping alpha does not blend: a pixel with alpha 0 keeps 250, 251, 252, and each row
    // shrinks to 2 * 3 = 6 bytes.
    ConvertPixelFormat(bitmap, TPixelFormat::Rgb24);  // alpha dropped, colour kept as stored
    EXPECT_EQ(bitmap.Format(), TPixelFormat::Rgb24);
    EXPECT_EQ(bitmap.RowBytes(), 6u);
    EXPECT_EQ(bitmap.PixelAt(1, 0), (TRgba{250, 251, 252, 255}));
}

// Alpha over white: opaque pixels keep their colour, clear ones become white, and the rest
// blend, rounded to nearest; a bitmap without alpha is left as it is.
TEST(ImageBitmapTest, FlattenOnWhiteLaysThePictureOverWhite) {
    // Each channel becomes c * a / 255 + 255 * (255 - a) / 255. With a = 128, red 0 gives 255 *
    // 127 / 255 = 127. With a = 51, green 100 gives 20 + 204 = 224 and blue 200 gives 40 + 204 =
    // 244.
    const struct {
        TRgba in;
        TRgba out;
    } rows[] = {
        {{10, 20, 30, 255}, {10, 20, 30, 255}},    {{10, 20, 30, 0}, {255, 255, 255, 255}},
        {{0, 0, 0, 0}, {255, 255, 255, 255}},      {{255, 0, 0, 128}, {255, 127, 127, 255}},
        {{0, 100, 200, 51}, {204, 224, 244, 255}},
    };
    TImageBitmap bitmap(static_cast<int>(std::size(rows)), 1, TPixelFormat::Rgba32);
    for (size_t i = 0; i < std::size(rows); ++i)
        bitmap.SetPixel(static_cast<int>(i), 0, rows[i].in);
    FlattenOnWhite(bitmap);
    // Flattening removes the alpha channel as well as blending.
    EXPECT_FALSE(bitmap.HasAlpha());
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(bitmap.PixelAt(static_cast<int>(i), 0), rows[i].out) << i;

    TImageBitmap opaque(2, 1, TPixelFormat::Rgb24);
    opaque.SetPixel(0, 0, {1, 2, 3, 255});
    // A bitmap without alpha is not touched, so its colours come back unchanged.
    FlattenOnWhite(opaque);
    EXPECT_EQ(opaque.PixelAt(0, 0), (TRgba{1, 2, 3, 255}));
}

}  // namespace
}  // namespace kn
