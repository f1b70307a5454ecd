/*
 * Checks the Qt image view and the bitmap conversion it relies on: an auto-fitting view scales a
 * set image into its widget and turns down zooms of zero or below, its IO record builds an EXIF
 * thumbnail from the image on show, and QImage and TImageBitmap convert both ways without losing
 * pixels or alpha.
 */
#include "platform/qt/ImageView.h"

#include <gtest/gtest.h>

#include "platform/qt/BitmapConvert.h"

namespace kn {
namespace {

TEST(ImageViewTest, FitsTheImageAndRefusesZoomsOfZeroOrLess) {
    TImageView view;
    view.resize(400, 300);
    EXPECT_TRUE(view.IsEmpty());
    view.SetAutoFit(true);
    view.SetImage(QImage(800, 400, QImage::Format_RGB32));
    EXPECT_FALSE(view.IsEmpty());
    // The width is the tighter fit, 400 / 800 = 0.5 against 300 / 400 = 0.75, so the zoom, in
    // percent, becomes 50.
    EXPECT_DOUBLE_EQ(view.Zoom(), 50);
    view.SetAutoFit(false);
    view.SetZoom(37.5);
    view.SetZoom(0);
    view.SetZoom(-10);
    EXPECT_DOUBLE_EQ(view.Zoom(), 37.5);
    view.Clear();
    EXPECT_TRUE(view.IsEmpty());
    // A cleared view holds a 1 x 1 image, not a null one.
    EXPECT_EQ(view.Image().size(), QSize(1, 1));
}

TEST(ImageViewTest, ItsRecordMakesTheExifThumbnailFromTheShownImage) {
    TImageView view;
    EXPECT_EQ(view.IOParams().Owner(), &view);
    EXPECT_EQ(view.CurrentImage(), nullptr);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));
    view.SetImage(picture);
    view.IOParams().MakeExifThumbnail();
    ASSERT_TRUE(view.IOParams().ExifThumbnail);
    // The 640 x 480 picture shrinks to 160 x 120, keeping its 4:3 shape, and an RGB32 source gives
    // full alpha.
    EXPECT_EQ(view.IOParams().ExifThumbnail->Width(), 160);
    EXPECT_EQ(view.IOParams().ExifThumbnail->Height(), 120);
    EXPECT_EQ(view.IOParams().ExifThumbnail->PixelAt(80, 60), (TRgba{30, 90, 200, 255}));
}

TEST(BitmapConvertTest, RoundTripsKeepPixelsAndAlpha) {
    QImage opaque(3, 2, QImage::Format_RGB32);
    opaque.fill(QColor(1, 2, 3));
    opaque.setPixelColor(2, 1, QColor(250, 128, 7));
    QImage translucent(2, 2, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 20, 30, 40));
    translucent.setPixelColor(0, 1, QColor(200, 100, 50, 255));
    for (const QImage& image : {opaque, translucent}) {
        const TImageBitmap bitmap = ToImageBitmap(image);
        EXPECT_EQ(bitmap.HasAlpha(), image.hasAlphaChannel());
        const QImage back = ToQImage(bitmap);
        ASSERT_EQ(back.size(), image.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(back.pixelColor(x, y), image.pixelColor(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(ToImageBitmap(QImage()).Empty());
    EXPECT_TRUE(ToQImage(TImageBitmap()).isNull());
}

}  // namespace
}  // namespace kn
