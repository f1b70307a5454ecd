#include "dialogs/TransparentForm.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>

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
        EXPECT_EQ(form.PanelFill1->geometry(), QRect(1, 1, 740, 33));
        EXPECT_EQ(form.Label1->text(),
                  QStringLiteral("Click on the image to set the transparent color"));
        EXPECT_EQ(form.TransparentImage->geometry(), QRect(1, 34, 740, 370));
        const QImage& shown = form.TransparentImage->Image();
        ASSERT_EQ(shown.size(), QSize(740, 370));
        EXPECT_EQ(form.TransparentImage->Zoom(), 100);
        bool onlyImageColours = true;
        for (int y = 0; y < shown.height() && onlyImageColours; ++y)
            for (int x = 0; x < shown.width() && onlyImageColours; ++x)
                onlyImageColours = colours.count(shown.pixel(x, y) | 0xFF000000u) > 0;
        EXPECT_TRUE(onlyImageColours) << "every shown pixel is one of the image's";

        QTest::mousePress(form.TransparentImage, Qt::LeftButton, {}, QPoint(50, 200));
        EXPECT_EQ(picked, (TRGB{255, 255, 255}));
        EXPECT_TRUE(form.isVisible()) << "the release closes, not the press";
        QTest::mouseRelease(form.TransparentImage, Qt::LeftButton, {}, QPoint(50, 200));
    });
    form.Pick(picture, picked);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(picked, (TRGB{255, 255, 255}));

    // Any button picks; the colour is kept blue, green, red.
    test::DialogAnswer right(form, [&] {
        QTest::mousePress(form.TransparentImage, Qt::RightButton, {}, QPoint(700, 10));
        QTest::mouseRelease(form.TransparentImage, Qt::RightButton, {}, QPoint(700, 10));
    });
    form.Pick(picture, picked);
    EXPECT_EQ(picked, (TRGB{30, 20, 10}));

    // Closed without a press: the previous colour stays.
    test::DialogAnswer escape(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
    form.Pick(picture, picked);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(picked, (TRGB{30, 20, 10}));
}

TEST(TransparentFormTest, ANarrowImageGivesANarrowPickerAndAPressBesideItReadsNothing) {
    TTransparentForm form;
    QImage tall(10, 740, QImage::Format_RGB32);
    tall.fill(qRgb(0, 200, 0));
    TRGB picked{1, 2, 3};
    test::DialogAnswer answer(form, [&] {
        EXPECT_EQ(form.TransparentImage->Image().size(), QSize(5, 370));
        EXPECT_EQ(form.ClientSize(), QSize(5, 403));
        QTest::mousePress(form.TransparentImage, Qt::LeftButton, {}, QPoint(2, 380));
        QTest::mouseRelease(form.TransparentImage, Qt::LeftButton, {}, QPoint(2, 380));
    });
    form.Pick(tall, picked);
    EXPECT_EQ(picked, (TRGB{1, 2, 3}));
}

}  // namespace
}  // namespace kn
