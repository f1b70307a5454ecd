/*
 * Tests the thumbnail view widget: how pictures are reduced to fit a 120 x 120 thumbnail, how the
 * view reads images, captions and records from a source it holds by pointer, how its selection
 * follows edits to that source, and how mouse, wheel and keys turn into its signals. The source is
 * edited directly, and after each edit the test calls the matching view notification
 * (ImageRemoved, ImagesChanged, ImagesCleared) before checking the view. Each case builds its own
 * source and views, so no state carries over between tests.
 */
#include "widgets/ThumbView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "codec/QtBitmap.h"
#include "platform/base/Error.h"
#include "tests/support/QtImages.h"
#include "tests/widgets/ThumbSource.h"
#include "widgets/ThumbReduce.h"

namespace kn {
namespace {

using test::Filled;

TEST(ThumbViewTest, ThumbnailsAreReducedToFitAndSmallImagesKeptAsTheyAre) {
    // Each case pairs a picture size with the thumbnail size expected for a 120 x 120 box: 480 x
    // 240 is scaled by a quarter to 120 x 60, 100 x 40 already fits and is kept as it is, and 121
    // x 1 keeps its one-pixel side rather than losing it.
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
        // Both overloads of ReduceToThumbnail must agree pixel for pixel, whichever way the
        // picture reaches them.
        EXPECT_EQ(QImageFromBitmap(reduced), ReduceToThumbnail(gradient, 120, 120))
            << c.image.width() << "x" << c.image.height();
    }
}

// A view shows thumbnails by default; with istNormal, Bitmap gives the full picture while
// Thumbnail still gives the reduced one.
TEST(ThumbViewTest, ShowsItsSourcesImagesAndRecords) {
    ThumbSource source;
    source.Add(Filled(600, 300, QColor(10, 200, 30)), "first");
    source.Add(Filled(50, 20, Qt::blue), "second");
    TThumbView strip;
    TThumbView full;
    strip.SetSource(&source);
    full.SetSource(&source);
    full.SetStoreType(TStoreType::istNormal);

    EXPECT_EQ(strip.ImageCount(), 2);
    EXPECT_EQ(strip.Bitmap(0).size(), QSize(120, 60)) << "the thumbnail";
    EXPECT_EQ(strip.ImageSize(0), QSize(600, 300));
    EXPECT_EQ(full.Thumbnail(0).size(), QSize(120, 60));
    EXPECT_EQ(full.Bitmap(0).size(), QSize(600, 300)) << "the full image";
    EXPECT_EQ(full.Bitmap(0).pixelColor(300, 150), QColor(10, 200, 30));
    EXPECT_EQ(full.Bitmap(1).size(), QSize(50, 20));
    EXPECT_EQ(strip.BottomText(1), "second");
    // Comparing addresses checks that the view hands out the record the source holds rather than a
    // copy of it.
    EXPECT_EQ(&strip.Params(1), &source.Record(1)) << "the source's one record";
    EXPECT_EQ(&full.Params(1), &source.Record(1));

    // An index past the last image and a negative index both throw.
    EXPECT_THROW(strip.Bitmap(2), Error);
    EXPECT_THROW(strip.TopText(-1), Error);
    strip.SetSource(nullptr);
    EXPECT_EQ(strip.ImageCount(), 0);
}

// Trace: the images are "0".."3" and "2" is selected. Removing "0" shifts the selection to index
// 1; removing index 1 removes the selected "2" itself, so nothing stays selected. The order left
// is "1", "3", and Move(0, 1) turns it into "3", "1".
TEST(ThumbViewTest, SelectionFollowsRemovalsAndMoves) {
    ThumbSource source;
    TThumbView view;
    view.SetSource(&source);
    for (int i = 0; i < 4; ++i)
        source.Add(Filled(10 + i, 10, Qt::red), QString::number(i));
    view.SetSelectedImage(2);
    source.Remove(0);
    view.ImageRemoved(0);
    EXPECT_EQ(view.SelectedImage(), 1);
    source.Remove(1);
    view.ImageRemoved(1);
    EXPECT_EQ(view.SelectedImage(), -1);
    // The view shows the source's order.
    source.Move(0, 1);
    view.ImagesChanged();
    EXPECT_EQ(view.BottomText(0), "3");
    EXPECT_EQ(view.BottomText(1), "1");
    // Selecting an index with no image clears the selection instead of keeping the old one.
    view.SetSelectedImage(7);
    EXPECT_EQ(view.SelectedImage(), -1);
    view.SetSelectedImage(1);
    view.ImagesCleared();
    EXPECT_EQ(view.SelectedImage(), -1);
}

TEST(ThumbViewTest, ClickSelectsAndCaptionsHaveNoBackground) {
    ThumbSource source;
    TThumbView view;
    view.SetSource(&source);
    // At 300 pixels wide two 120-pixel columns fit, so image 1 lies to the right of image 0 in the
    // first row.
    view.resize(300, 400);
    const QColor wallpaper(200, 180, 160);
    QPixmap tile(8, 8);
    tile.fill(wallpaper);
    view.SetWallpaper(tile);
    view.SetCellBackground(false);
    view.SetTopTextFont(QFont("Carlito", 14, QFont::Bold));
    source.Add(Filled(120, 120, Qt::black), QString(), "Frame 1");
    source.Add(Filled(120, 120, Qt::black));

    QSignalSpy selected(&view, &TThumbView::ImageSelect);
    const CellBox second = view.Geometry().ThumbBox(1, 0);
    // Clicking the middle of the second thumbnail emits ImageSelect once, carrying index 1.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(second.x + 60, second.y + 60));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(view.SelectedImage(), 1);
    // Point (5, 5) lies in the border before the first cell, which selects nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));  // a border: nothing
    EXPECT_EQ(selected.count(), 1);

    // The caption band of the first cell shows the wallpaper beside its text.
    const QImage picture = view.grab().toImage();
    const CellBox first = view.Geometry().Cell(0, 0);
    // With the cell background switched off, points in both caption bands of the first cell show
    // the wallpaper tile's colour.
    EXPECT_EQ(picture.pixelColor(first.x + 2, first.y + 2), wallpaper);
    EXPECT_EQ(picture.pixelColor(first.x + 60, first.y + first.height - 2), wallpaper);
}

TEST(ThumbViewTest, MouseWheelAndKeysReportBeforeAndAfterScrolling) {
    ThumbSource source;
    TThumbView view;
    view.SetSource(&source);
    // At 150 pixels wide only one column fits, so six images stack into a strip that can scroll by
    // more than 200 pixels.
    view.resize(150, 300);
    for (int i = 0; i < 6; ++i)
        source.Add(Filled(120, 120, Qt::gray));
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
    // The expected order shows that MouseWheel is emitted while the view is still at 0, and each
    // ViewChange only after the view has moved: by 120 for the wheel, then to MaxViewY for End and
    // back to 0 for Home.
    EXPECT_EQ(order, (std::vector<std::string>{"wheel -120 at 0", "change 0 at 120",
                                               "change 0 at " + std::to_string(view.MaxViewY()),
                                               "change 0 at 0"}));
}

TEST(ThumbViewTest, PressesSelectOnlyWhenMouseSelectionIsOnAndTheImageIsNew) {
    ThumbSource source;
    TThumbView view;
    view.SetSource(&source);
    view.resize(300, 400);
    source.Add(Filled(120, 120, Qt::black));
    source.Add(Filled(120, 120, Qt::black));
    QSignalSpy selected(&view, &TThumbView::ImageSelect);
    QSignalSpy released(&view, &TThumbView::MouseReleased);
    const CellBox first = view.Geometry().ThumbBox(0, 0);
    const CellBox second = view.Geometry().ThumbBox(1, 0);
    const QPoint inFirst(first.x + 5, first.y + 5), inSecond(second.x + 5, second.y + 5);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inFirst);
    // A second press on the image that is already selected emits no new ImageSelect.
    QTest::mouseClick(&view, Qt::LeftButton, {}, inFirst);
    EXPECT_EQ(selected.count(), 1) << "pressing the selected image selects nothing anew";
    view.SetMouseSelect(false);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inSecond);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(view.SelectedImage(), 0);
    // MouseReleased is emitted for all three clicks, including the one made while mouse selection
    // was off.
    EXPECT_EQ(released.count(), 3);
    view.SetMouseSelect(true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inSecond);
    EXPECT_EQ(view.SelectedImage(), 1);
}

}  // namespace
}  // namespace kn
