#include "widgets/ThumbView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "codec/QtBitmap.h"
#include "platform/base/Error.h"
#include "widgets/ThumbReduce.h"

namespace kn {
namespace {

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ThumbViewTest, ThumbnailsAreReducedToFitAndSmallImagesKeptAsTheyAre) {
    struct Case {
        QSize image, thumbnail;
    } const cases[] = {
        {{480, 240}, {120, 60}}, {{240, 480}, {60, 120}}, {{1000, 1000}, {120, 120}},
        {{100, 40}, {100, 40}},  {{121, 1}, {120, 1}},    {{1, 5000}, {1, 120}},
    };
    for (const Case& c : cases) {
        const QImage thumbnail =
            ReduceToThumbnail(Filled(c.image.width(), c.image.height(), Qt::red), 120, 120);
        EXPECT_EQ(thumbnail.size(), c.thumbnail) << c.image.width() << "x" << c.image.height();
        // A decoded picture is reduced as it is, to the same pixels as through a QImage.
        QImage gradient(c.image, QImage::Format_RGBA8888);
        for (int y = 0; y < gradient.height(); ++y) {
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256, 40 + x % 200));
        }
        const TImageBitmap reduced = ReduceToThumbnail(BitmapFromQImage(gradient), 120, 120);
        EXPECT_EQ(QImageFromBitmap(reduced), ReduceToThumbnail(gradient, 120, 120))
            << c.image.width() << "x" << c.image.height();
    }
}

TEST(ThumbViewTest, StoresThumbnailsOrFullImagesDecodedOnDemand) {
    TThumbView strip;
    TThumbView full;
    full.SetStoreType(TStoreType::istNormal);
    const QImage picture = Filled(600, 300, QColor(10, 200, 30));

    EXPECT_EQ(strip.AppendEncoded(Png(picture), TImageFormat::Png), 0);
    EXPECT_EQ(full.AppendEncoded(Png(picture), TImageFormat::Png), 0);
    EXPECT_EQ(full.AppendImage(Filled(50, 20, Qt::blue)), 1);

    EXPECT_EQ(strip.Bitmap(0).size(), QSize(120, 60));
    EXPECT_EQ(strip.ImageSize(0), QSize(600, 300));
    EXPECT_EQ(full.Thumbnail(0).size(), QSize(120, 60));
    EXPECT_EQ(full.Bitmap(0).size(), QSize(600, 300));
    EXPECT_EQ(full.Bitmap(0).pixelColor(300, 150), QColor(10, 200, 30));
    EXPECT_EQ(full.Bitmap(1).size(), QSize(50, 20));
    EXPECT_EQ(full.Params(0).Owner(), nullptr);
    EXPECT_NE(&full.Params(0), &full.Params(1));

    EXPECT_THROW(strip.AppendEncoded("not an image", TImageFormat::Png), Error);
    EXPECT_EQ(strip.ImageCount(), 1);
    EXPECT_THROW(strip.Bitmap(1), Error);
    EXPECT_THROW(strip.SetTopText(-1, "x"), Error);
}

TEST(ThumbViewTest, DecodedFullImagesStayWithinTheBudget) {
    TThumbView full;
    full.SetStoreType(TStoreType::istNormal);
    for (int i = 0; i < 3; ++i)
        full.AppendEncoded(Png(Filled(100, 100, QColor(i * 100, 0, 0))), TImageFormat::Png);
    EXPECT_EQ(full.DecodedBytes(), 0) << "nothing is decoded before it is asked for";
    // The codec layer gives opaque pictures as 24-bit RGB.
    const qint64 one = QImage(100, 100, QImage::Format_RGB888).sizeInBytes();
    full.SetDecodeBudget(2 * one);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(full.Bitmap(i).pixelColor(50, 50), QColor(i * 100, 0, 0));
    EXPECT_EQ(full.DecodedBytes(), 2 * one);
    // The dropped image is decoded again, and a removed image leaves the budget.
    EXPECT_EQ(full.Bitmap(0).pixelColor(50, 50), QColor(0, 0, 0));
    full.RemoveImage(0);
    EXPECT_EQ(full.DecodedBytes(), one);
    full.SetDecodeBudget(1);
    EXPECT_EQ(full.Bitmap(1).pixelColor(50, 50), QColor(200, 0, 0));
    EXPECT_EQ(full.DecodedBytes(), one) << "the image asked for is always kept";
    full.Clear();
    EXPECT_EQ(full.DecodedBytes(), 0);
}

TEST(ThumbViewTest, SelectionFollowsRemovalsAndMoves) {
    TThumbView view;
    for (int i = 0; i < 4; ++i) {
        view.AppendImage(Filled(10 + i, 10, Qt::red));
        view.SetBottomText(i, QString::number(i));
        view.Params(i).Make = "camera " + std::to_string(i);
    }
    view.SetSelectedImage(2);
    view.RemoveImage(0);
    EXPECT_EQ(view.SelectedImage(), 1);
    view.RemoveImage(1);
    EXPECT_EQ(view.SelectedImage(), -1);
    view.MoveImage(0, 1);
    EXPECT_EQ(view.BottomText(0), "3");
    EXPECT_EQ(view.BottomText(1), "1");
    // Each image keeps its own parameter record through removals and moves.
    EXPECT_EQ(view.Params(0).Make, "camera 3");
    EXPECT_EQ(view.Params(1).Make, "camera 1");
    view.SetSelectedImage(7);
    EXPECT_EQ(view.SelectedImage(), -1);
}

TEST(ThumbViewTest, ClickSelectsAndCaptionsHaveNoBackground) {
    TThumbView view;
    view.resize(300, 400);
    const QColor wallpaper(200, 180, 160);
    QPixmap tile(8, 8);
    tile.fill(wallpaper);
    view.SetWallpaper(tile);
    view.SetCellBackground(false);
    view.SetTopTextFont(QFont("Carlito", 14, QFont::Bold));
    view.AppendImage(Filled(120, 120, Qt::black));
    view.AppendImage(Filled(120, 120, Qt::black));
    view.SetTopText(0, "Frame 1");

    QSignalSpy selected(&view, &TThumbView::ImageSelect);
    const CellBox second = view.Layout().ThumbBox(1, view.width(), 0);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(second.x + 60, second.y + 60));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(view.SelectedImage(), 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));  // a border: nothing
    EXPECT_EQ(selected.count(), 1);

    // The caption band of the first cell shows the wallpaper beside its text.
    const QImage picture = view.grab().toImage();
    const CellBox first = view.Layout().Cell(0, view.width(), 0);
    EXPECT_EQ(picture.pixelColor(first.x + 2, first.y + 2), wallpaper);
    EXPECT_EQ(picture.pixelColor(first.x + 60, first.y + first.height - 2), wallpaper);
}

TEST(ThumbViewTest, PreparedImagesDecodeThroughTheirOwnFunction) {
    TThumbView full;
    full.SetStoreType(TStoreType::istNormal);
    int calls = 0;
    const QImage picture = Filled(40, 30, Qt::green);
    full.AppendPrepared(Filled(4, 3, Qt::green), picture.size(), Png(picture),
                        [&](const QByteArray& bytes) {
                            ++calls;
                            return QImage::fromData(bytes, "PNG");
                        });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(full.Thumbnail(0).size(), QSize(4, 3));
    EXPECT_EQ(full.Bitmap(0).size(), QSize(40, 30));
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(full.AppendPrepared(picture, picture.size(), QByteArray(), nullptr), Error);
    full.AppendPrepared(picture, picture.size(), "x", [](const QByteArray&) { return QImage(); });
    EXPECT_THROW(full.Bitmap(1), Error) << "bytes that do not decode";
    EXPECT_EQ(full.ImageCount(), 2);

    // A move past the last image goes to the end.
    full.MoveImage(0, 5);
    EXPECT_EQ(full.ImageSize(1), QSize(40, 30));
    EXPECT_THROW(full.MoveImage(0, -1), Error);
}

TEST(ThumbViewTest, MouseWheelAndKeysReportBeforeAndAfterScrolling) {
    TThumbView view;
    view.resize(150, 300);
    for (int i = 0; i < 6; ++i)
        view.AppendImage(Filled(120, 120, Qt::gray));
    ASSERT_GT(view.MaxViewY(), 200);
    std::vector<std::string> order;
    QObject::connect(&view, &TThumbView::MouseWheel, [&](int delta) {
        order.push_back("wheel " + std::to_string(delta) + " at " + std::to_string(view.ViewY()));
    });
    QObject::connect(&view, &TThumbView::ViewChange, [&](int code) {
        order.push_back("change " + std::to_string(code) + " at " + std::to_string(view.ViewY()));
    });
    QWheelEvent away(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &away);
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(order, (std::vector<std::string>{"wheel -120 at 0", "change 0 at 120",
                                               "change 0 at " + std::to_string(view.MaxViewY()),
                                               "change 0 at 0"}));
}

TEST(ThumbViewTest, PressesSelectOnlyWhenMouseSelectionIsOnAndTheImageIsNew) {
    TThumbView view;
    view.resize(300, 400);
    view.AppendImage(Filled(120, 120, Qt::black));
    view.AppendImage(Filled(120, 120, Qt::black));
    QSignalSpy selected(&view, &TThumbView::ImageSelect);
    QSignalSpy released(&view, &TThumbView::MouseReleased);
    const CellBox first = view.Layout().ThumbBox(0, view.width(), 0);
    const CellBox second = view.Layout().ThumbBox(1, view.width(), 0);
    const QPoint inFirst(first.x + 5, first.y + 5), inSecond(second.x + 5, second.y + 5);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inFirst);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inFirst);
    EXPECT_EQ(selected.count(), 1) << "pressing the selected image selects nothing anew";
    view.SetMouseSelect(false);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inSecond);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(view.SelectedImage(), 0);
    EXPECT_EQ(released.count(), 3);
    view.SetMouseSelect(true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inSecond);
    EXPECT_EQ(view.SelectedImage(), 1);
}

}  // namespace
}  // namespace kn
