#include "dialogs/TransparentForm.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <set>

#include "tests/dialogs/DialogPages.h"
#include "tests/support/DialogAnswer.h"

namespace kn {
namespace {

// A picture of many colours: a gradient with a white block at its left and a dark one at its
// right.
QImage Picture() {
    QImage image(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
        for (int x = 160; x < 200; ++x)
            image.setPixel(x, y, qRgb(10, 20, 30));
    }
    return image;
}

TEST(TransparentFormTest, ShowsTheImageAtItsHeightAndAPressPicksThePixelsColour) {
    TTransparentForm form;
    const test::TransparentPage page(form);
    const QImage picture = Picture();
    TRGB picked;  // black until the first pick
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));

    bool answered = false;
    test::DialogAnswer answer(form, [&] {
        answered = true;
        EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::black));
        EXPECT_EQ(form.ClientSize(), QSize(740, 403)) << "as wide as the shown image";
        EXPECT_EQ(page.PanelFill1()->geometry(), QRect(1, 1, 740, 33));
        EXPECT_EQ(page.Label1()->text(),
                  QStringLiteral("Click on the image to set the transparent color"));
        EXPECT_EQ(page.TransparentImage()->geometry(), QRect(1, 34, 740, 370));
        const QImage& shown = page.TransparentImage()->Image();
        ASSERT_EQ(shown.size(), QSize(740, 370));
        EXPECT_EQ(page.TransparentImage()->Zoom(), 100);
        bool onlyImageColours = true;
        for (int y = 0; y < shown.height() && onlyImageColours; ++y)
            for (int x = 0; x < shown.width() && onlyImageColours; ++x)
                onlyImageColours = colours.count(shown.pixel(x, y) | 0xFF000000u) > 0;
        EXPECT_TRUE(onlyImageColours) << "every shown pixel is one of the image's";

        QTest::mousePress(page.TransparentImage(), Qt::LeftButton, {}, QPoint(50, 200));
        EXPECT_EQ(picked, (TRGB{255, 255, 255}));
        EXPECT_TRUE(form.isVisible()) << "the release closes, not the press";
        QTest::mouseRelease(page.TransparentImage(), Qt::LeftButton, {}, QPoint(50, 200));
    });
    EXPECT_TRUE(form.Pick(picture, picked));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(picked, (TRGB{255, 255, 255}));

    // Any button picks; the colour is kept blue, green, red.
    test::DialogAnswer right(form, [&] {
        QTest::mousePress(page.TransparentImage(), Qt::RightButton, {}, QPoint(700, 10));
        QTest::mouseRelease(page.TransparentImage(), Qt::RightButton, {}, QPoint(700, 10));
    });
    EXPECT_TRUE(form.Pick(picture, picked));
    EXPECT_EQ(picked, (TRGB{30, 20, 10}));

    // Closed without a press: a cancel, and the previous colour stays.
    test::DialogAnswer escape(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(form.Pick(picture, picked));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(picked, (TRGB{30, 20, 10}));
}

// A narrow picture keeps the window wide enough for its instruction; a press beside the picture
// reads nothing and its release does not close the picker.
TEST(TransparentFormTest, ANarrowImageKeepsTheInstructionWholeAndAPressBesideItReadsNothing) {
    TTransparentForm form;
    const test::TransparentPage page(form);
    QImage tall(10, 740, QImage::Format_RGB32);
    tall.fill(qRgb(0, 200, 0));
    TRGB picked{1, 2, 3};
    bool stayedOpen = false;
    test::DialogAnswer answer(form, [&] {
        EXPECT_EQ(page.TransparentImage()->Image().size(), QSize(5, 370));
        const int instruction =
            page.Label1()->fontMetrics().horizontalAdvance(page.Label1()->text());
        EXPECT_GT(form.ClientSize().width(), instruction) << "the instruction reads whole";
        EXPECT_EQ(form.ClientSize().height(), 403);
        QTest::mousePress(page.TransparentImage(), Qt::LeftButton, {}, QPoint(40, 10));
        QTest::mouseRelease(page.TransparentImage(), Qt::LeftButton, {}, QPoint(40, 10));
        stayedOpen = form.isVisible();
        // The picture stands in the middle of the wider view.
        const QRectF placed = page.TransparentImage()->ShownRect();
        EXPECT_EQ(placed.size(), QSizeF(5, 370));
        EXPECT_NEAR(placed.center().x(), page.TransparentImage()->width() / 2.0, 1);
        const QPoint on(static_cast<int>(placed.left()) + 2, 300);
        QTest::mousePress(page.TransparentImage(), Qt::LeftButton, {}, on);
        QTest::mouseRelease(page.TransparentImage(), Qt::LeftButton, {}, on);
    });
    EXPECT_TRUE(form.Pick(tall, picked));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(picked, (TRGB{0, 200, 0}));
}

// The picture fits the screen's work area, the window stands inside it, and a point of the
// shown picture maps back to the image pixel under it.
TEST(TransparentFormTest, ThePickerFitsTheScreenWhateverThePicturesShape) {
    const QRect screen(0, 0, 1600, 1000);
    const int minWidth = 320;
    const struct {
        QSize image;
        QSize shown;
        QSize client;
    } rows[] = {
        {{200, 100}, {740, 370}, {740, 403}},
        {{9000, 600}, {1598, 107}, {1598, 140}},  // a panorama: as wide as the screen allows
        {{60, 1200}, {19, 370}, {320, 403}},      // a strip: the instruction keeps its width
        {{1, 1}, {370, 370}, {370, 403}},
        {{100000, 1}, {1598, 1}, {1598, 34}},
        {{1, 100000}, {1, 370}, {320, 403}},
        {{4000, 4000}, {370, 370}, {370, 403}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.image.width());
        const TTransparentLayout layout = TransparentPickerLayout(row.image, screen, minWidth);
        EXPECT_EQ(layout.Shown, row.shown);
        EXPECT_EQ(layout.Client, row.client);
        EXPECT_EQ(layout.Window.size(), row.client + QSize(2, 2));
        EXPECT_TRUE(screen.contains(layout.Window)) << "the whole window is on the screen";
        EXPECT_EQ(layout.Window.center().x(), screen.center().x());
    }
    // A work area that does not start at the origin (a panel at the left) holds the window.
    const QRect shifted(200, 40, 1400, 960);
    const TTransparentLayout wide = TransparentPickerLayout(QSize(9000, 600), shifted, minWidth);
    EXPECT_TRUE(shifted.contains(wide.Window));
    EXPECT_EQ(wide.Shown.width(), 1398);

    // The real picker on this screen: a panorama is shown whole and a click on its far right
    // reads the image's far right.
    TTransparentForm form;
    const test::TransparentPage page(form);
    QImage panorama(9000, 600, QImage::Format_RGB32);
    panorama.fill(qRgb(10, 10, 10));
    for (int y = 0; y < 600; ++y)
        for (int x = 8990; x < 9000; ++x)
            panorama.setPixel(x, y, qRgb(250, 0, 0));
    TRGB picked;
    test::DialogAnswer answer(form, [&] {
        const QRect available = form.screen()->availableGeometry();
        EXPECT_TRUE(available.contains(form.frameGeometry())) << form.frameGeometry().x();
        const QImage& shown = page.TransparentImage()->Image();
        const QPoint last(shown.width() - 1, shown.height() / 2);
        QTest::mousePress(page.TransparentImage(), Qt::LeftButton, {}, last);
        QTest::mouseRelease(page.TransparentImage(), Qt::LeftButton, {}, last);
    });
    EXPECT_TRUE(form.Pick(panorama, picked));
    EXPECT_EQ(picked, (TRGB{0, 0, 250}));
}

}  // namespace
}  // namespace kn
