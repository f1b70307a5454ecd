#include "widgets/ImageView.h"

#include <gtest/gtest.h>

#include "codec/QtBitmap.h"

namespace kn {
namespace {

TEST(ImageViewTest, FitsTheImageAndRefusesZoomsOfZeroOrLess) {
    TImageView view;
    view.resize(400, 300);
    EXPECT_TRUE(view.IsEmpty());
    view.SetAutoFit(true);
    view.SetImage(QImage(800, 400, QImage::Format_RGB32));
    EXPECT_FALSE(view.IsEmpty());
    EXPECT_DOUBLE_EQ(view.Zoom(), 50);
    view.SetAutoFit(false);
    view.SetZoom(37.5);
    view.SetZoom(0);
    view.SetZoom(-10);
    EXPECT_DOUBLE_EQ(view.Zoom(), 37.5);
    view.Clear();
    EXPECT_TRUE(view.IsEmpty());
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
    EXPECT_EQ(view.IOParams().ExifThumbnail->Width(), 160);
    EXPECT_EQ(view.IOParams().ExifThumbnail->Height(), 120);
    EXPECT_EQ(view.IOParams().ExifThumbnail->PixelAt(80, 60), (TRgba{30, 90, 200, 255}));
}

}  // namespace
}  // namespace kn
