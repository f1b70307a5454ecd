/*
 * Checks conversion between TImageBitmap and QImage in both directions. The tests cover pixel
 * values, whether alpha is present, and that empty inputs give empty outputs. Bitmaps go out
 * through QImageFromBitmap and back through BitmapFromQImage, and Qt images make the reverse trip.
 */
#include "codec/QtBitmap.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

TEST(QtBitmapTest, PixelsSurviveBothWaysWithStraightAlpha) {
    for (TPixelFormat format : {TPixelFormat::Rgb24, TPixelFormat::Rgba32}) {
        // An odd width, so Qt's rows carry padding that ours do not.
        TImageBitmap bitmap(5, 3, format);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Pixel (x, y) gets red x * 40, green y * 70 and blue x + y, with alpha 60 + x
                // only in the Rgba32 case; for (4, 2) that is 160, 140 and 6, the values checked
                // below.
                bitmap.SetPixel(x, y,
                                TRgba{uint8_t(x * 40), uint8_t(y * 70), uint8_t(x + y),
                                      uint8_t(format == TPixelFormat::Rgba32 ? 60 + x : 255)});
            }
        }
        const QImage image = QImageFromBitmap(bitmap);
        ASSERT_EQ(image.size(), QSize(5, 3));
        EXPECT_EQ(image.hasAlphaChannel(), format == TPixelFormat::Rgba32);
        const QColor c = image.pixelColor(4, 2);
        EXPECT_EQ(c.red(), 160);
        EXPECT_EQ(c.green(), 140);
        EXPECT_EQ(c.blue(), 6);
        // The bitmap read back must equal the original, so row padding and straight alpha both
        // survive the round trip.
        EXPECT_EQ(BitmapFromQImage(image), bitmap);
    }
}

TEST(QtBitmapTest, PremultipliedAndPaletteImagesComeOutStraightRgb) {
    // Qt holds this image premultiplied, but the bitmap must come out straight; red may be up to 2
    // away from 200 because premultiplying at alpha 128 loses precision.
    QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixelColor(0, 0, QColor(200, 100, 50, 128));
    premultiplied.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const TImageBitmap fromPremultiplied = BitmapFromQImage(premultiplied);
    ASSERT_TRUE(fromPremultiplied.HasAlpha());
    EXPECT_TRUE(std::abs(fromPremultiplied.PixelAt(0, 0).r - 200) <= 2);
    EXPECT_EQ(fromPremultiplied.PixelAt(0, 0).a, 128);

    // Pixel 0 holds index 1, which maps to (40, 50, 60), so it must come out as that colour,
    // opaque, in a bitmap without alpha.
    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60)});
    palette.setPixel(0, 0, 1);
    palette.setPixel(1, 0, 0);
    const TImageBitmap fromPalette = BitmapFromQImage(palette);
    EXPECT_FALSE(fromPalette.HasAlpha());
    EXPECT_EQ(fromPalette.PixelAt(0, 0), (TRgba{40, 50, 60, 255}));

    EXPECT_TRUE(BitmapFromQImage(QImage()).Empty());
    EXPECT_TRUE(QImageFromBitmap(TImageBitmap()).isNull());
}

TEST(QtBitmapTest, QtImagesRoundTripWithTheirPixelsAndAlpha) {
    QImage opaque(3, 2, QImage::Format_RGB32);
    opaque.fill(QColor(1, 2, 3));
    opaque.setPixelColor(2, 1, QColor(250, 128, 7));
    QImage translucent(2, 2, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 20, 30, 40));
    translucent.setPixelColor(0, 1, QColor(200, 100, 50, 255));
    // An RGB32 image must give a bitmap without alpha and an ARGB32 image one with alpha, and
    // every pixel must come back unchanged.
    for (const QImage& image : {opaque, translucent}) {
        const TImageBitmap bitmap = BitmapFromQImage(image);
        EXPECT_EQ(bitmap.HasAlpha(), image.hasAlphaChannel());
        const QImage back = QImageFromBitmap(bitmap);
        ASSERT_EQ(back.size(), image.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(back.pixelColor(x, y), image.pixelColor(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(BitmapFromQImage(QImage()).Empty());
    EXPECT_TRUE(QImageFromBitmap(TImageBitmap()).isNull());
}

}  // namespace
}  // namespace kn
