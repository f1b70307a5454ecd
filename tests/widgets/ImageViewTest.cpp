#include "widgets/ImageView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include "codec/QtBitmap.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "platform/bitmap/Geometry.h"
#include "tests/support/Recorders.h"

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

// A view given a stand-in: fitted, it draws the stand-in and fetches nothing; a turn is made on
// the stand-in and again on the full pixels once they are read; a zoom past the stand-in, a
// larger view or a read fetches the full pixels once; a failed fetch reaches the zoom that
// needed it and leaves the stand-in shown.
TEST(ImageViewTest, AStandInIsShownUntilTheFullPicturesPixelsAreNeeded) {
    QImage full(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            full.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QImage standIn = full.scaled(200, 150);
    int fetched = 0;
    const auto source = [&] {
        ++fetched;
        return full;
    };

    TImageView view;
    view.resize(200, 200);
    view.SetAutoFit(true);
    view.SetImage(standIn, full.size(), source);
    EXPECT_TRUE(view.HoldsStandIn());
    EXPECT_DOUBLE_EQ(view.Zoom(), 25) << "the zoom is the full picture's";
    EXPECT_EQ(view.ImageSize(), QSize(800, 600));
    view.grab();
    EXPECT_EQ(fetched, 0);
    EXPECT_TRUE(view.ScaledImage().isNull()) << "the stand-in is drawn as it is";

    view.RotateRight();
    EXPECT_EQ(view.ImageSize(), QSize(600, 800));
    EXPECT_EQ(view.ShownImage().size(), QSize(150, 200));
    EXPECT_EQ(fetched, 0);
    TImageBitmap turned = BitmapFromQImage(full);
    RotateRight(turned);
    EXPECT_EQ(view.Image(), QImageFromBitmap(turned));
    EXPECT_EQ(fetched, 1);
    EXPECT_FALSE(view.HoldsStandIn());
    EXPECT_EQ(view.CurrentImage()->Width(), 600);

    // A zoom past the stand-in fetches the full pixels before it shows.
    view.SetAutoFit(false);
    view.SetImage(standIn, full.size(), source);
    view.SetZoom(20);
    EXPECT_EQ(fetched, 1);
    view.SetZoom(100);
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(view.ShownImage(), full);

    // A view grown past its stand-in draws from the full pixels.
    view.SetAutoFit(true);
    view.SetImage(standIn, full.size(), source);
    view.resize(600, 600);
    view.grab();
    EXPECT_EQ(fetched, 3);
    EXPECT_FALSE(view.HoldsStandIn());

    // A stand-in never counts as empty, however small; a failed fetch keeps it.
    view.resize(200, 200);
    view.SetAutoFit(false);
    view.SetImage(QImage(1, 1, QImage::Format_RGB32), full.size(),
                  []() -> QImage { throw Error("the copy is gone"); });
    EXPECT_FALSE(view.IsEmpty());
    view.SetZoom(0.1);
    EXPECT_THROW(view.SetZoom(100), Error);
    EXPECT_TRUE(view.HoldsStandIn());
    view.grab();
    EXPECT_THROW(view.Image(), Error);

    // A wheel step past the stand-in reports the failure and goes no further.
    test::ErrorRecorder errors;
    const ScopedErrorReporter reporting(errors);
    view.SetZoom(0.1);
    view.WheelZoom = [](double, bool) { return std::optional<double>(100); };
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors.front().find("the copy is gone"), std::string::npos);
    EXPECT_TRUE(view.HoldsStandIn());
}

}  // namespace
}  // namespace kn
