/*
 * Checks the in-place turns, mirrors and EXIF orientation handling by giving every source pixel
 * its own number and reading back where each number lands. A 3 x 2 picture is compared against
 * hand-written maps for both pixel formats, and a 131 x 67 picture is compared pixel by pixel
 * against a formula for each operation. It also covers undoing an orientation, pictures of one row
 * or column, and empty bitmaps.
 */
#include "platform/bitmap/Geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kn {
namespace {

// Pixel n of the source (counted row by row) has red n, green 100 + n, blue 200 + n and alpha
// 50 + n, so a pixel that moves to the wrong place or whose channels mix shows up.
TImageBitmap Numbered(int width, int height, TPixelFormat format) {
    // Only small pictures are usable: blue is 200 + n and wraps past a byte from n = 56 on, which
    // would break PixelMap's check.
    TImageBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int n = y * width + x;
            bitmap.SetPixel(x, y,
                            TRgba{std::uint8_t(n), std::uint8_t(100 + n), std::uint8_t(200 + n),
                                  std::uint8_t(50 + n)});
        }
    }
    return bitmap;
}

// The numbers of the pixels, row by row, checking that every channel agrees on the number.
std::vector<std::vector<int>> PixelMap(const TImageBitmap& bitmap) {
    std::vector<std::vector<int>> map;
    for (int y = 0; y < bitmap.Height(); ++y) {
        map.emplace_back();
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TRgba p = bitmap.PixelAt(x, y);
            // Red carries the number; the other channels must then agree with it, so a pixel whose
            // channels came from different sources fails here.
            const int n = p.r;
            EXPECT_EQ(p.g, 100 + n);
            EXPECT_EQ(p.b, 200 + n);
            // An Rgb24 bitmap reports alpha 255, so alpha carries the number only when the bitmap
            // has an alpha channel.
            EXPECT_EQ(p.a, bitmap.HasAlpha() ? 50 + n : 255);
            map.back().push_back(n);
        }
    }
    return map;
}

using Map = std::vector<std::vector<int>>;

// The source, 3 x 2:   0 1 2
//                      3 4 5
const Map kClockwise = {{3, 0}, {4, 1}, {5, 2}};
const Map kCounterClockwise = {{2, 5}, {1, 4}, {0, 3}};
const Map kHalfTurn = {{5, 4, 3}, {2, 1, 0}};
const Map kLeftRight = {{2, 1, 0}, {5, 4, 3}};
const Map kTopBottom = {{3, 4, 5}, {0, 1, 2}};
const Map kTransposed = {{0, 3}, {1, 4}, {2, 5}};
// A transverse is a mirror about the anti-diagonal: the result's top-left pixel is the source's
// bottom-right, 5.
const Map kTransversed = {{5, 2}, {4, 1}, {3, 0}};
const Map kUnchanged = {{0, 1, 2}, {3, 4, 5}};

TEST(GeometryTest, TurnsAndMirrorsMoveEveryPixelToItsPlace) {
    struct Case {
        const char* name;
        std::function<void(TImageBitmap&)> operation;
        Map expected;
    } cases[] = {
        {"RotateRight", RotateRight, kClockwise},
        {"RotateLeft", RotateLeft, kCounterClockwise},
        {"Rotate180", Rotate180, kHalfTurn},
        {"MirrorHorizontal", MirrorHorizontal, kLeftRight},
        {"MirrorVertical", MirrorVertical, kTopBottom},
        {"Transpose", Transpose, kTransposed},
        {"Transverse", Transverse, kTransversed},
    };
    for (TPixelFormat format : {TPixelFormat::Rgb24, TPixelFormat::Rgba32}) {
        for (const Case& c : cases) {
            TImageBitmap bitmap = Numbered(3, 2, format);
            c.operation(bitmap);
            // No operation may change the pixel format, with or without alpha.
            EXPECT_EQ(bitmap.Format(), format) << c.name;
            EXPECT_EQ(PixelMap(bitmap), c.expected) << c.name;
        }
    }
}

TEST(GeometryTest, ExifOrientationTurnsThePictureUpright) {
    // Values 1 to 8 are the EXIF orientations, for example 6 turns right and 8 turns left; 0, 9,
    // -1 and 65535 lie outside that range and must leave the picture as it is.
    const std::vector<std::pair<int, Map>> cases = {
        {0, kUnchanged},        {1, kUnchanged},  {2, kLeftRight},  {3, kHalfTurn},
        {4, kTopBottom},        {5, kTransposed}, {6, kClockwise},  {7, kTransversed},
        {8, kCounterClockwise}, {9, kUnchanged},  {-1, kUnchanged}, {65535, kUnchanged},
    };
    for (const auto& [orientation, expected] : cases) {
        TImageBitmap bitmap = Numbered(3, 2, TPixelFormat::Rgb24);
        ApplyExifOrientation(bitmap, orientation);
        EXPECT_EQ(PixelMap(bitmap), expected) << "orientation " << orientation;
    }
}

// Undoing an Orientation gives back the stored picture, and the sides swap exactly for 5 to 8.
TEST(GeometryTest, UndoingAnOrientationGivesTheStoredPictureBack) {
    const TImageBitmap stored = Numbered(3, 2, TPixelFormat::Rgba32);
    for (int orientation = 0; orientation <= 9; ++orientation) {
        // A clone, so that stored stays intact for the comparison after the undo.
        TImageBitmap bitmap = stored.Clone();
        ApplyExifOrientation(bitmap, orientation);
        // The source is 3 x 2, not square, so its width changes exactly when the sides swap.
        EXPECT_EQ(bitmap.Width() != stored.Width(), OrientationSwapsSides(orientation))
            << orientation;
        // Undoing must apply the inverse: orientation 6 turns right, so undoing it has to turn
        // left to give back the stored map.
        UndoExifOrientation(bitmap, orientation);
        EXPECT_EQ(PixelMap(bitmap), PixelMap(stored)) << "orientation " << orientation;
    }
}

// Pictures larger than the blocks the turns work in, of odd sizes, against the definition of
// each operation pixel by pixel.
TEST(GeometryTest, LargePicturesTurnPixelForPixel) {
    struct Case {
        const char* name;
        std::function<void(TImageBitmap&)> operation;
        bool swapsSides;
        // The source pixel that lands on (x, y) of a W x H source.
        std::function<std::pair<int, int>(int x, int y, int w, int h)> from;
    } cases[] = {
        {"RotateRight", RotateRight, true,
         [](int x, int y, int, int h) {
             // Result (0, 0) comes from source (0, h - 1), the bottom-left pixel, which matches
             // the 3 at the top-left of kClockwise.
             return std::pair{y, h - 1 - x};
         }},
        {"RotateLeft", RotateLeft, true,
         [](int x, int y, int w, int) {
             // Result (0, 0) comes from source (w - 1, 0), the top-right pixel, which matches the
             // 2 of kCounterClockwise.
             return std::pair{w - 1 - y, x};
         }},
        {"Transpose", Transpose, true,
         [](int x, int y, int, int) {
             return std::pair{y, x};
         }},
        {"Transverse", Transverse, true,
         [](int x, int y, int w, int h) {
             // Result (0, 0) comes from source (w - 1, h - 1), the bottom-right pixel, which
             // matches the 5 of kTransversed.
             return std::pair{w - 1 - y, h - 1 - x};
         }},
        {"Rotate180", Rotate180, false,
         [](int x, int y, int w, int h) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
    };
    // Both sides are odd, so no block of a power-of-two size divides either one, and part-filled
    // blocks at the edges are exercised.
    const int w = 131;
    const int h = 67;
    TImageBitmap source(w, h, TPixelFormat::Rgb24);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x and y each fit in a byte (at most 130 and 66), so red and green alone identify
            // every pixel; blue adds a third, mixed value.
            source.SetPixel(x, y, TRgba{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)});
        }
    }
    for (const Case& c : cases) {
        TImageBitmap bitmap = source.Clone();
        c.operation(bitmap);
        // Asserted, so that the pixel loop never reads past a bitmap of the wrong size.
        ASSERT_EQ(bitmap.Width(), c.swapsSides ? h : w) << c.name;
        ASSERT_EQ(bitmap.Height(), c.swapsSides ? w : h) << c.name;
        int wrong = 0;
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const auto [sx, sy] = c.from(x, y, w, h);
                // Mismatches are counted rather than reported one by one, so a failure gives one
                // line instead of thousands.
                wrong += bitmap.PixelAt(x, y) != source.PixelAt(sx, sy);
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(GeometryTest, OneRowOneColumnAndEmptyPictures) {
    TImageBitmap row = Numbered(4, 1, TPixelFormat::Rgb24);
    // A 4 x 1 row turned right becomes one column, 4 high, holding 0 to 3 from the top.
    RotateRight(row);
    EXPECT_EQ(PixelMap(row), (Map{{0}, {1}, {2}, {3}}));
    MirrorVertical(row);
    EXPECT_EQ(PixelMap(row), (Map{{3}, {2}, {1}, {0}}));
    // Mirroring a picture one pixel wide from left to right changes nothing.
    MirrorHorizontal(row);
    EXPECT_EQ(PixelMap(row), (Map{{3}, {2}, {1}, {0}}));

    // A default-constructed bitmap is empty; each operation must leave it empty, and must not
    // throw.
    TImageBitmap empty;
    for (auto operation : {RotateLeft, RotateRight, Rotate180, MirrorHorizontal, MirrorVertical,
                           Transpose, Transverse}) {
        operation(empty);
        EXPECT_TRUE(empty.Empty());
    }
}

}  // namespace
}  // namespace kn
