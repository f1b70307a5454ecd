// Print Image from the main window: the print preview gets the image the preview shows.
#include <QPainter>
#include <cstdlib>

#include "codec/QtBitmap.h"
#include "dialogs/PrintForm.h"
#include "platform/bitmap/Geometry.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/HoverPointer.h"
#include "tests/mainwindow/StoreFixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "widgets/CodecDecode.h"

namespace kn::test {
namespace {

const QColor kLeftHalf(200, 30, 30);
const QColor kRightHalf(30, 30, 200);

class PrintImageTest : public StoreFixture {
protected:
    TPrintForm& printForm() { return *program->PrintForm; }

    // The three ways to the command.
    void ByMenuButton() { parts().Frame.bt_PrintImage()->click(); }
    void ByPopupEntry() { parts().Popup.Entry(Command::PrintImage)->trigger(); }
    void ByShortcut() {
        QApplication::setActiveWindow(&form());  // back from the closed print window
        parts().Strip.ThumbView1()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts().Strip.ThumbView1()->hasFocus(); }, 1000));
        QTest::keyClick(form().windowHandle(), Qt::Key_P, Qt::ControlModifier);
    }
    using Way = void (PrintImageTest::*)();
    static constexpr Way kWays[] = {&PrintImageTest::ByMenuButton, &PrintImageTest::ByPopupEntry,
                                    &PrintImageTest::ByShortcut};
};

TEST_F(PrintImageTest, EveryWayOpensThePrintWindowWithThePreviewTurnedAsShown) {
    Start();
    QImage halves(300, 200, QImage::Format_RGB32);
    halves.fill(kRightHalf);
    QPainter(&halves).fillRect(0, 0, 150, 200, kLeftHalf);
    store().AppendPixels(halves, TImageParams(), "Halves");
    ClickThumbnail(0);
    parts().Run(Command::ViewSelected);
    parts().Run(Command::RotateRight);  // a quarter turn clockwise: the left half goes to the top

    for (const Way way : kWays) {
        PointAt(parts().Frame.MenuPanel());
        PointAt(parts().Frame.pn_Images());
        int shown = 0;
        WhenShown(printForm(), [&] {
            ++shown;
            EXPECT_FALSE(parts().Frame.ImagesPanel()->isVisible()) << "the menus close first";
            ASSERT_EQ(test::PrintPage(printForm()).ThumbView2()->ImageCount(), 1);
            EXPECT_EQ(printForm().PrintIndex(), 0);
            const QImage held = test::PrintPage(printForm()).ThumbView2()->Bitmap(0);
            EXPECT_EQ(held.size(), QSize(200, 300));
            EXPECT_EQ(held.pixelColor(100, 10), kLeftHalf);
            EXPECT_EQ(held.pixelColor(100, 290), kRightHalf);
            // Fitted to the page: 1600 wide, 2400 high, from 250, 285; red above, blue below.
            const TRgba top = printForm().PageBitmap().PixelAt(1050, 400);
            EXPECT_EQ(QColor(top.r, top.g, top.b), kLeftHalf);
            const TRgba bottom = printForm().PageBitmap().PixelAt(1050, 2600);
            EXPECT_EQ(QColor(bottom.r, bottom.g, bottom.b), kRightHalf);
            test::PrintPage(printForm()).bt_Cancel()->click();
        });
        (this->*way)();
        QTest::qWait(10);
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(printForm().isVisible());
        EXPECT_EQ(test::PrintPage(printForm()).ThumbView2()->ImageCount(), 0);
    }
    // The main window's own images are not turned.
    EXPECT_EQ(parts().Strip.ThumbView2()->Bitmap(0).size(), QSize(300, 200));
    EXPECT_TRUE(errors.errors.empty());
}

// A portrait photo stored on its side (EXIF Orientation 8) is printed upright.
TEST_F(PrintImageTest, APhotoIsPrintedUprightByItsOrientation) {
    Start();
    TempDir files;
    QImage halves(300, 200, QImage::Format_RGB32);
    halves.fill(kRightHalf);
    QPainter(&halves).fillRect(0, 0, 150, 200, kLeftHalf);
    const std::string photo = files.File("side.jpg");
    ASSERT_TRUE(halves.save(QString::fromStdString(photo), "PNG"));  // made a JPEG below
    ASSERT_EQ(CommandOutput("/usr/bin/convert-im6.q16 png:'" + photo + "' -quality 95 jpg:'" +
                            photo + "' && exiftool -q -q -overwrite_original -n -Orientation=8 '" +
                            photo + "' 2>&1"),
              "");
    RunGuarded([&] { form().AddImageFiles({photo}); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    int shown = 0;
    WhenShown(printForm(), [&] {
        ++shown;
        // Orientation 8 turns the stored picture a quarter counter-clockwise: its left half
        // comes to the bottom.
        const QImage held = test::PrintPage(printForm()).ThumbView2()->Bitmap(0);
        EXPECT_EQ(held.size(), QSize(200, 300));
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) < 40 && std::abs(a.blue() - b.blue()) < 40;
        };
        EXPECT_TRUE(near(held.pixelColor(100, 10), kRightHalf));
        EXPECT_TRUE(near(held.pixelColor(100, 290), kLeftHalf));
        test::PrintPage(printForm()).bt_Cancel()->click();
    });
    ByMenuButton();
    QTest::qWait(10);
    EXPECT_EQ(shown, 1);
}

// A large photo previewed from its stand-in and turned there is printed from its full pixels,
// turned as shown: exactly the full decode of the file, turned.
TEST_F(PrintImageTest, APhotoPreviewedFromAStandInIsPrintedInFullTurnedAsShown) {
    Start();
    TempDir files;
    QImage picture(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 2400, y * 255 / 1800, (x ^ y) & 0xff));
    const std::string photo = files.File("large.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(photo), "JPG", 90));
    const QImage full = CodecDecodeFunction(TImageFormat::Jpeg,
                                            photo)(QByteArray::fromStdString(ReadFileBytes(photo)));
    RunGuarded([&] { form().AddImageFiles({photo}); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_TRUE(parts().Preview.ImageView1()->HoldsStandIn());
    parts().Run(Command::RotateLeft);
    ASSERT_TRUE(parts().Preview.ImageView1()->HoldsStandIn());
    TImageBitmap turned = BitmapFromQImage(full);
    RotateLeft(turned);
    const QImage expected = QImageFromBitmap(turned).convertToFormat(QImage::Format_RGB32);
    int shown = 0;
    WhenShown(printForm(), [&] {
        ++shown;
        EXPECT_EQ(test::PrintPage(printForm())
                      .ThumbView2()
                      ->Bitmap(0)
                      .convertToFormat(QImage::Format_RGB32),
                  expected);
        test::PrintPage(printForm()).bt_Cancel()->click();
    });
    ByMenuButton();
    QTest::qWait(10);
    EXPECT_EQ(shown, 1);
}

TEST_F(PrintImageTest, AnEmptyPreviewOpensNothing) {
    Start();
    ASSERT_TRUE(parts().Preview.ImageView1()->IsEmpty());
    int shown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (printForm().isVisible()) {
            ++shown;
            printForm().close();
        }
    });
    watch.start(5);
    for (const Way way : kWays) {
        (this->*way)();
        QTest::qWait(20);
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(test::PrintPage(printForm()).ThumbView2()->ImageCount(), 0);
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kn::test
