/*
 * Checks that SetTransparentColors gives a chosen alpha to each pixel whose red, green and blue
 * all lie within inclusive bounds. An Rgb24 bitmap comes back as Rgba32 with unmatched pixels
 * opaque. An Rgba32 bitmap keeps the alpha of unmatched pixels, and an empty bitmap stays empty.
 */
#include "platform/bitmap/TransparentColors.h"

#include <gtest/gtest.h>

#include <vector>

namespace kn {
namespace {

TEST(TransparentColorsTest, OnlyColoursWithinTheBoundsTakeTheAlpha) {
    const std::vector<TRgba> pixels = {
        {10, 20, 30, 255}, {10, 20, 31, 255}, {9, 20, 30, 255},     {12, 22, 32, 255},
        {12, 22, 33, 255}, {11, 21, 31, 255}, {255, 255, 255, 255}, {0, 0, 0, 255},
    };
    struct Case {
        const char* what;
        TRgb lower;
        TRgb upper;
        std::vector<bool> matched;  // per pixel above
    } cases[] = {
        {"one colour", {10, 20, 30}, {10, 20, 30}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a range, bounds included", {10, 20, 30}, {12, 22, 32}, {1, 1, 0, 1, 0, 1, 0, 0}},
        {"every colour", {0, 0, 0}, {255, 255, 255}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"white", {255, 255, 255}, {255, 255, 255}, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"bounds the wrong way round", {12, 22, 32}, {10, 20, 30}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TImageBitmap bitmap(int(pixels.size()), 1, TPixelFormat::Rgb24);
        for (int x = 0; x < bitmap.Width(); ++x) {
            bitmap.SetPixel(x, 0, pixels[std::size_t(x)]);
        }
        // 7 differs from the 255 that unmatched pixels get, so every match shows.
        SetTransparentColors(bitmap, c.lower, c.upper, 7);
        ASSERT_EQ(bitmap.Format(), TPixelFormat::Rgba32) << c.what;
        for (int x = 0; x < bitmap.Width(); ++x) {
            TRgba expected = pixels[std::size_t(x)];
            // Colour always comes through unchanged and only alpha depends on the match; {12, 22,
            // 33} misses the range by its blue alone.
            expected.a = c.matched[std::size_t(x)] ? 7 : 255;
            EXPECT_EQ(bitmap.PixelAt(x, 0), expected) << c.what << ", pixel " << x;
        }
    }
}

TEST(TransparentColorsTest, OtherPixelsKeepTheirAlpha) {
    TImageBitmap bitmap(3, 1, TPixelFormat::Rgba32);
    bitmap.SetPixel(0, 0, TRgba{1, 1, 1, 40});
    bitmap.SetPixel(1, 0, TRgba{2, 2, 2, 90});
    bitmap.SetPixel(2, 0, TRgba{1, 1, 1, 255});
    SetTransparentColors(bitmap, {1, 1, 1}, {1, 1, 1}, 0);
    // A match takes the new alpha whatever it held before, 40 or 255.
    EXPECT_EQ(bitmap.PixelAt(0, 0), (TRgba{1, 1, 1, 0}));
    EXPECT_EQ(bitmap.PixelAt(1, 0), (TRgba{2, 2, 2, 90}));
    EXPECT_EQ(bitmap.PixelAt(2, 0), (TRgba{1, 1, 1, 0}));

    TImageBitmap empty;
    SetTransparentColors(empty, {0, 0, 0}, {255, 255, 255}, 0);
    EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace kn
