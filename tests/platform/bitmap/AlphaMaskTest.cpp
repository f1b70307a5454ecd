/*
 * Tests the one-bit opacity mask in three ways: how its bits sit in each row, how MakeAlphaMask
 * thresholds a bitmap's alpha into it, and how ApplyAlphaMask writes it back as alpha of 0 or 255.
 * An alpha-less bitmap reads as fully opaque and is turned into Rgba32 when a mask is applied;
 * sizes that do not match, or are negative, throw Error.
 */
#include "platform/bitmap/AlphaMask.h"

#include <gtest/gtest.h>

#include "platform/base/Error.h"

namespace kn {
namespace {

TEST(AlphaMaskTest, BitsArePackedLeftmostPixelFirst) {
    TAlphaMask mask(10, 2);
    // Ten pixels at one bit each need 10 bits, rounded up to 2 whole bytes per row.
    EXPECT_EQ(mask.RowBytes(), 2u);
    mask.SetOpaque(0, 0, true);
    mask.SetOpaque(9, 0, true);
    mask.SetOpaque(3, 1, true);
    // x = 0 is the high bit of byte 0 (0x80), x = 9 is the second-highest bit of byte 1 (0x40),
    // and (3, 1) is the fourth bit from the top of row 1's first byte (0x10).
    EXPECT_EQ(mask.Row(0)[0], 0x80);
    EXPECT_EQ(mask.Row(0)[1], 0x40);
    EXPECT_EQ(mask.Row(1)[0], 0x10);
    EXPECT_EQ(mask.Row(1)[1], 0x00);
    mask.SetOpaque(0, 0, false);
    EXPECT_EQ(mask.Row(0)[0], 0x00);
    EXPECT_TRUE(mask.Opaque(9, 0));
    EXPECT_FALSE(mask.Opaque(8, 0));
}

TEST(AlphaMaskTest, MaskFollowsAlphaAndComesBackAsAlpha) {
    TImageBitmap bitmap(9, 1, TPixelFormat::Rgba32);
    const std::uint8_t alphas[] = {0, 1, 127, 128, 129, 255, 0, 200, 64};
    for (int x = 0; x < 9; ++x) {
        bitmap.SetPixel(x, 0, TRgba{std::uint8_t(x), 5, 6, alphas[x]});
    }
    // With no threshold, only alpha of 128 and above counts as opaque; a threshold of 1 makes any
    // non-zero alpha opaque.
    const TAlphaMask half = MakeAlphaMask(bitmap);
    const TAlphaMask any = MakeAlphaMask(bitmap, 1);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(half.Opaque(x, 0), alphas[x] >= 128) << x;
        EXPECT_EQ(any.Opaque(x, 0), alphas[x] >= 1) << x;
    }

    // Colour channels stay as they were; only alpha becomes 255 or 0.
    ApplyAlphaMask(bitmap, half);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(bitmap.PixelAt(x, 0),
                  (TRgba{std::uint8_t(x), 5, 6, std::uint8_t(alphas[x] >= 128 ? 255 : 0)}));
    }
}

TEST(AlphaMaskTest, PicturesWithoutAlphaAreOpaqueAndGainAlphaFromAMask) {
    TImageBitmap bitmap(3, 2, TPixelFormat::Rgb24);
    const TAlphaMask all = MakeAlphaMask(bitmap);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_TRUE(all.Opaque(x, y));
        }
    }
    TAlphaMask one(3, 2);
    one.SetOpaque(2, 1, true);
    ApplyAlphaMask(bitmap, one);
    EXPECT_EQ(bitmap.Format(), TPixelFormat::Rgba32);
    EXPECT_EQ(bitmap.PixelAt(2, 1).a, 255);
    EXPECT_EQ(bitmap.PixelAt(1, 1).a, 0);

    // A 2 x 3 mask has the same six pixels as the 3 x 2 bitmap but is still refused, so the sides
    // themselves must match.
    EXPECT_THROW(ApplyAlphaMask(bitmap, TAlphaMask(2, 3)), Error);
    EXPECT_THROW(TAlphaMask(-1, 3), Error);
}

}  // namespace
}  // namespace kn
