/*
 * Drives the print preview dialog through real clicks, key presses and modal dialogs, and checks
 * the composed page bitmap pixel by pixel. Each test gets a fresh TPrintForm, a PrintPage accessor
 * over its children, and an error recorder installed for the test's lifetime, so any reported
 * error appears in errors.errors. Most tests call Open first: it gives the form its picture and
 * waits until the window is exposed, after which the page is laid out. Printing and page setup go
 * through the form's MakePrinter and RunPageSetupDialog hooks, so a PDF file or a lambda stands
 * where a system printer or native dialog would be.
 */
#include "dialogs/PrintForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <functional>

#include "codec/QtBitmap.h"
#include "platform/base/ErrorGuard.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Recorders.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// The two halves differ in red and blue and neither is white, so one pixel read back tells which
// half of the picture, or the paper, lies there.
const QColor kLeftHalf(200, 30, 30);
const QColor kRightHalf(30, 30, 200);

// 400 x 300: the left half red, the right half blue, so the page shows which way it stands.
QImage TwoHalves() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(kRightHalf);
    // The temporary QPainter ends at the end of this full expression, so the painting is finished
    // before the image is returned; RGB32 has no alpha, so pixels compare equal to opaque QColors.
    QPainter(&image).fillRect(0, 0, 200, 300, kLeftHalf);
    return image;
}

// Reads the form's composed page bitmap, not the on-screen preview, and drops alpha; coordinates
// are page pixels, 2100 x 2970 for the default A4.
QColor PagePixel(const TPrintForm& form, int x, int y) {
    const TRgba p = form.PageBitmap().PixelAt(x, y);
    return QColor(p.r, p.g, p.b);
}

// Runs `answer` once a modal window other than `owner` is up (a dialog that a click opened).
void WhenModal(QWidget& owner, std::function<void(QWidget&)> answer) {
    // The click that opens a dialog does not return until that dialog closes, so the answer must
    // come from a timer firing while it is open; parenting the timer to owner deletes it with the
    // form if no dialog ever appears.
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, [poll, &owner, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // Skips ticks while no modal is up, while the owner itself is the active modal, or while
        // the new dialog is not yet visible.
        if (!modal || modal == &owner || !modal->isVisible())
            return;
        // Stopping first keeps answer from running twice if it spins the event loop; deleteLater
        // avoids deleting the timer inside its own timeout.
        poll->stop();
        poll->deleteLater();
        answer(*modal);
    });
    poll->start(5);
}

// A printer that writes a PDF file instead of a printer of the system.
std::function<std::unique_ptr<QPrinter>()> PdfPrinterTo(const std::string& path) {
    // The path is captured by value, so every call of the factory makes a new PDF printer writing
    // to the same file.
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(path));
        return printer;
    };
}

// Member order matters: the recorder and its reporter scope are built before the form and
// destroyed after it, so errors reported while the form is built or torn down still land in
// errors.
class PrintFormTest : public ::testing::Test {
protected:
    // The default argument builds a fresh picture on each call; the wait makes the checks that
    // follow see the layout of the shown window.
    void Open(const QImage& image = TwoHalves()) {
        form.SetMainPreviewImage(image);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    ErrorRecorder errors;
    ScopedErrorReporter errorScope{errors};
    TPrintForm form;
    const PrintPage parts{form};
};

TEST_F(PrintFormTest, OpensWithItsControlsAndLaysOutTheDefaultPage) {
    EXPECT_EQ(form.ClientSize(), QSize(631, 517));
    EXPECT_EQ(parts.DrawPanel()->Caption(), "Print Preview");
    EXPECT_EQ(parts.bt_Exit()->Hint(), "Exit");
    EXPECT_EQ(parts.PrintView()->size(), QSize(513, 492));
    EXPECT_EQ(parts.PrintView()->BackgroundColor(), QColor(185, 185, 185));
    EXPECT_TRUE(parts.PrintView()->AutoFit());
    EXPECT_EQ(parts.Panel1()->Caption(), "Processing...");
    QStringList sizes;
    for (QAbstractButton* item : parts.rg_ImageSizeItems()->buttons())
        sizes << item->text();
    EXPECT_EQ(sizes, QStringList({"Normal", "Fit to Page", "Stretch"}));
    EXPECT_EQ(parts.rg_ImageSize()->title(), "Image Size");
    EXPECT_EQ(parts.GroupBox1()->title(), "Print Position");
    EXPECT_EQ(parts.bt_PageSetup()->text(), "Page &Setup");
    EXPECT_EQ(parts.bt_PrintColor()->text(), "C&olor");
    EXPECT_EQ(parts.bt_Cancel()->text(), "&Cancel");
    EXPECT_EQ(parts.bt_Print()->text(), "&Print");
    // The default page is A4 with 25 mm margins kept in hundredths of a millimetre: 21000 is 210
    // mm, 2500 is 25 mm.
    EXPECT_EQ(form.PageSetup(), TPageSetup());
    EXPECT_EQ(form.PageSetup().PageWidth, 21000);
    EXPECT_EQ(form.PageSetup().MarginBottom, 2500);

    Open();
    EXPECT_FALSE(parts.ThumbView1()->isVisible());
    EXPECT_FALSE(parts.ThumbView2()->isVisible());
    EXPECT_FALSE(parts.Panel1()->isVisible());
    // A first showing starts on Fit to Page with Center pressed and image index 0 to print.
    EXPECT_EQ(form.ImageSizeIndex(), psFitToPage);
    EXPECT_EQ(form.PressedPosition(), TPrintPosition::Center);
    EXPECT_EQ(form.PrintIndex(), 0);
    // Page pixels are tenths of a millimetre: the margin 2500 becomes 250 and the width 21000
    // becomes 2100.
    EXPECT_EQ(form.PageMargins(), (TPageMargins{250, 250, 250, 250}));
    ASSERT_EQ(form.PageBitmap().Width(), 2100);
    ASSERT_EQ(form.PageBitmap().Height(), 2970);
    // 1600 x 1200 at 250, 885: red on the left, blue on the right, white paper around.
    EXPECT_EQ(PagePixel(form, 300, 1485), kLeftHalf);
    EXPECT_EQ(PagePixel(form, 1800, 1485), kRightHalf);
    // Fit to Page takes the scale from the printable width 2100 - 2 * 250 = 1600, so 400 x 300
    // becomes 1600 x 1200, topped at 250 + (2470 - 1200) / 2 = 885; y 800 lies above it on plain
    // paper.
    EXPECT_EQ(PagePixel(form, 1050, 800), QColor(Qt::white));
    EXPECT_EQ(parts.PrintView()->Image().size(), QSize(2100, 2970));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PrintFormTest, ClicksOnSizeAndPositionLayTheImageOutAgain) {
    Open();
    // Normal places the picture at 40 x 30 page pixels; centring in the printable area gives 250 +
    // (1600 - 40) / 2 = 1030 across and 250 + (2470 - 30) / 2 = 1470 down.
    QTest::mouseClick(parts.rg_ImageSizeItems()->button(psNormal), Qt::LeftButton);
    EXPECT_EQ(form.ImageSizeIndex(), psNormal);
    // 40 x 30 centred in the printable area: 1030 .. 1070, 1470 .. 1500.
    EXPECT_EQ(PagePixel(form, 1031, 1480), kLeftHalf);
    EXPECT_EQ(PagePixel(form, 1068, 1480), kRightHalf);
    // Columns 1029 and 1071 sit just outside the picture, so nothing spills past its edges.
    EXPECT_EQ(PagePixel(form, 1029, 1480), QColor(Qt::white));
    EXPECT_EQ(PagePixel(form, 1071, 1480), QColor(Qt::white));

    QTest::mouseClick(parts.bt_RightBottom(), Qt::LeftButton);
    // The position buttons form one exclusive group: pressing RightBottom releases Center.
    EXPECT_FALSE(parts.bt_Center()->isChecked());
    EXPECT_EQ(form.PressedPosition(), TPrintPosition::RightBottom);
    // 2100 - 40 - 250 = 1810, 2970 - 30 - 250 = 2690.
    EXPECT_EQ(PagePixel(form, 1810, 2690), kLeftHalf);
    EXPECT_EQ(PagePixel(form, 1849, 2719), kRightHalf);
    // The old centred spot is white again, so each change composes the page afresh rather than
    // painting over it.
    EXPECT_EQ(PagePixel(form, 1030, 1480), QColor(Qt::white));

    QTest::mouseClick(parts.rg_ImageSizeItems()->button(psStretch), Qt::LeftButton);
    // Stretch fills the whole printable area, 250, 250 to 1849, 2719, whatever the aspect ratio,
    // while RightBottom stays pressed.
    EXPECT_EQ(PagePixel(form, 250, 250), kLeftHalf);
    EXPECT_EQ(PagePixel(form, 1849, 2719), kRightHalf);

    // Clicking the pressed button releases it: the page is plain paper.
    QTest::mouseClick(parts.bt_RightBottom(), Qt::LeftButton);
    EXPECT_EQ(form.PressedPosition(), TPrintPosition::None);
    // The expected page comes from ComposePage itself with an empty image and no position, so the
    // form must match the composer's own plain white page of the default setup.
    const TImageBitmap plain = ComposePage(TImageBitmap(), TPageSetup(), psStretch,
                                           TPrintPosition::None, TRgba{255, 255, 255, 255});
    EXPECT_TRUE(form.PageBitmap() == plain);
    EXPECT_FALSE(parts.Panel1()->isVisible());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PrintFormTest, TheColourDialogColoursThePaperAndCancellingItChangesNothing) {
    Open();
    const QColor chosen(255, 240, 160);
    // The answer is armed before the click, since the click returns only after the colour dialog
    // closes.
    WhenModal(form, [&](QWidget& dialog) {
        auto& colours = dynamic_cast<QColorDialog&>(dialog);
        // The dialog opens on the current paper colour, white on a first showing.
        EXPECT_EQ(colours.currentColor(), QColor(Qt::white));
        colours.setCurrentColor(chosen);
        colours.accept();
    });
    QTest::mouseClick(parts.bt_PrintColor(), Qt::LeftButton);
    EXPECT_EQ(form.PaperColor(), chosen);
    EXPECT_EQ(PagePixel(form, 10, 10), chosen);
    // The preview shows it: a point of the shown page outside the image and the margins.
    const QImage shown = parts.PrintView()->grab().toImage();
    const QRectF page = parts.PrintView()->ShownRect();
    // The preview is scaled, so the point is taken relative to ShownRect, the page's place inside
    // the widget, not in page pixels.
    EXPECT_EQ(shown.pixelColor(int(page.center().x()), int(page.top()) + 10), chosen);
    EXPECT_EQ(parts.Shape1()->grab().toImage().pixelColor(10, 10), chosen);

    WhenModal(form, [&](QWidget& dialog) {
        // Picking black and then rejecting checks that only an accepted dialog changes the paper.
        dynamic_cast<QColorDialog&>(dialog).setCurrentColor(Qt::black);
        dynamic_cast<QColorDialog&>(dialog).reject();
    });
    QTest::mouseClick(parts.bt_PrintColor(), Qt::LeftButton);
    EXPECT_EQ(form.PaperColor(), chosen);
    EXPECT_EQ(PagePixel(form, 10, 10), chosen);

    // The next showing starts on white paper again.
    parts.bt_Cancel()->click();
    Open();
    EXPECT_EQ(form.PaperColor(), QColor(Qt::white));
    EXPECT_EQ(PagePixel(form, 10, 10), QColor(Qt::white));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PrintFormTest, EachShowingHoldsOneImageAndClosingReleasesEverything) {
    // Two rounds check that Cancel and Exit both leave result 2 and release the thumbnails, page
    // bitmap and preview, and that a new showing again holds exactly one image.
    for (int showing = 0; showing < 2; ++showing) {
        Open();
        EXPECT_EQ(parts.ThumbView2()->ImageCount(), 1);
        EXPECT_EQ(form.PrintIndex(), 0);
        EXPECT_EQ(parts.ThumbView2()->SelectedImage(), 0);
        if (showing == 0)
            QTest::mouseClick(parts.bt_Top(), Qt::LeftButton);  // kept for the next showing
        (showing == 0 ? parts.bt_Cancel() : parts.bt_Exit())->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), 2);
        EXPECT_EQ(parts.ThumbView1()->ImageCount(), 0);
        EXPECT_EQ(parts.ThumbView2()->ImageCount(), 0);
        EXPECT_TRUE(form.PageBitmap().Empty());
        EXPECT_TRUE(parts.PrintView()->IsEmpty());
    }
    Open();
    // The position pressed in the first round survives both closes, though the images do not.
    EXPECT_EQ(form.PressedPosition(), TPrintPosition::Top);
    // Esc closes it as well.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(parts.ThumbView2()->ImageCount(), 0);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PrintFormTest, PageSetupValuesAreKeptInHundredthsOfAMillimetre) {
    TempDir temp;
    // The form builds its printer through MakePrinter, so the real page setup dialog works on a
    // PDF printer here.
    form.MakePrinter = PdfPrinterTo(temp.File("page.pdf"));
    Open();

    // The real dialog accepted as it stands keeps A4 and 25 mm.
    bool answered = false;
    WhenModal(form, [&](QWidget& dialog) {
        // Records whether the modal found is a QPageSetupDialog, then accepts it unchanged.
        answered = dynamic_cast<QPageSetupDialog*>(&dialog) != nullptr;
        dynamic_cast<QDialog&>(dialog).accept();
    });
    QTest::mouseClick(parts.bt_PageSetup(), Qt::LeftButton);
    EXPECT_TRUE(answered);
    // An unchanged accept must read A4 and 25 mm back exactly, with no rounding drift from the
    // millimetre conversion.
    EXPECT_EQ(form.PageSetup(), TPageSetup());

    // Letter, landscape, with margins of 12.7, 10, 5 and 0 mm.
    form.RunPageSetupDialog = [](QPrinter& printer) {
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                          QMarginsF(12.7, 10, 5, 0), QPageLayout::Millimeter));
        return true;
    };
    QTest::mouseClick(parts.bt_PageSetup(), Qt::LeftButton);
    TPageSetup letter;
    // Landscape Letter is 279.4 x 215.9 mm; each millimetre value times 100 gives the field, so
    // 12.7 mm becomes 1270.
    letter.PageWidth = 27940;
    letter.PageHeight = 21590;
    letter.MarginLeft = 1270;
    letter.MarginTop = 1000;
    letter.MarginRight = 500;
    letter.MarginBottom = 0;
    EXPECT_EQ(form.PageSetup(), letter);
    // The page bitmap follows at one pixel per tenth of a millimetre: 27940 / 10 = 2794.
    EXPECT_EQ(form.PageBitmap().Width(), 2794);
    EXPECT_EQ(form.PageBitmap().Height(), 2159);
    EXPECT_EQ(form.PageMargins(), (TPageMargins{127, 100, 50, 0}));

    // A cancelled dialog leaves the page as it was, whatever it did to the printer.
    form.RunPageSetupDialog = [](QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        return false;
    };
    QTest::mouseClick(parts.bt_PageSetup(), Qt::LeftButton);
    EXPECT_EQ(form.PageSetup(), letter);
    EXPECT_EQ(form.PageBitmap().Width(), 2794);
    ASSERT_NE(form.Printer(), nullptr);
    EXPECT_EQ(TPrintForm::PageSetupFromLayout(form.Printer()->pageLayout()), letter);

    // The values go to a printer and come back unchanged.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Both setups must survive the trip to a printer layout and back with no loss.
    for (const TPageSetup& setup : {TPageSetup(), letter}) {
        TPrintForm::ApplyPageSetup(setup, printer);
        EXPECT_EQ(TPrintForm::PageSetupFromLayout(printer.pageLayout()), setup);
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PrintFormTest, TheMarginRectangleIsDottedOverTheShownPage) {
    Open();
    const QImage shown = parts.PrintView()->grab().toImage();
    // A4 fitted by height: the rectangle runs from 124, 41 to 389, 451 (see the page layout).
    int dark = 0;
    // A dotted line alternates dark and light, so about half of these 40 pixels of the rectangle's
    // left edge are dark; 15 to 25 allows for the dot phase.
    for (int y = 100; y < 140; ++y)
        dark += shown.pixelColor(124, y).lightness() < 60;
    EXPECT_GE(dark, 15);
    EXPECT_LE(dark, 25);
    // Just inside the rectangle's corner is paper; far left of the page is the preview's grey
    // background.
    EXPECT_EQ(shown.pixelColor(130, 45), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(20, 200), QColor(185, 185, 185));
}

TEST_F(PrintFormTest, PrintsThePageIntoAPdfFileAndStaysOpen) {
    // pdfinfo and pdftoppm come from poppler-utils; without them the PDF cannot be inspected.
    if (CommandOutput("command -v pdftoppm pdfinfo").empty())
        GTEST_SKIP() << "poppler-utils are not installed";
    TempDir temp;
    const std::string pdf = temp.File("page.pdf");
    form.MakePrinter = PdfPrinterTo(pdf);
    Open();
    QTest::mouseClick(parts.bt_Print(), Qt::LeftButton);
    // The streamed errors.front() is evaluated only when the assertion fails, that is when errors
    // is not empty.
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(parts.ThumbView1()->ImageCount(), 1);
    ASSERT_TRUE(PathExists(pdf));

    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    // pdfinfo names the page size after its points, showing the printer got the A4 setup.
    EXPECT_NE(info.find(" pts (A4)\n"), std::string::npos) << info;

    // At 100 dots per inch A4 is about 827 x 1169 pixels; the page image fills the sheet.
    const std::string prefix = temp.File("render");
    // -singlefile writes prefix.ppm without a page-number suffix, which is the name read next.
    CommandOutput("pdftoppm -r 100 -singlefile '" + pdf + "' '" + prefix + "'");
    const QImage page(QString::fromStdString(prefix + ".ppm"));
    ASSERT_FALSE(page.isNull());
    ASSERT_NEAR(page.width(), 827, 1);
    ASSERT_NEAR(page.height(), 1169, 1);
    // Maps page-bitmap coordinates to the rendered sheet, so positions from the page layout can be
    // reused.
    auto at = [&](int x, int y) {
        return page.pixelColor(x * page.width() / 2100, y * page.height() / 2970);
    };
    // A tolerance of under 12 per channel absorbs small colour shifts from PDF rendering.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    };
    // The image lies at 250 .. 1850 x 885 .. 2085 of the page.
    EXPECT_TRUE(near(at(500, 1485), kLeftHalf)) << at(500, 1485).name().toStdString();
    EXPECT_TRUE(near(at(1600, 1485), kRightHalf)) << at(1600, 1485).name().toStdString();
    // Points above, below, left and right of the image must render as white paper.
    for (const QPoint p :
         {QPoint(1050, 700), QPoint(1050, 2300), QPoint(150, 1485), QPoint(1950, 1485)})
        EXPECT_TRUE(near(at(p.x(), p.y()), Qt::white)) << p.x() << "," << p.y();

    // Printing again writes the page again; the window is still open for more.
    std::remove(pdf.c_str());
    QTest::mouseClick(parts.bt_Print(), Qt::LeftButton);
    EXPECT_TRUE(PathExists(pdf));
    EXPECT_EQ(parts.ThumbView1()->ImageCount(), 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PrintFormTest, WithoutAPrinterOrAJobThatCannotStartAnErrorIsShownAndTheWindowStays) {
    // A factory that returns a null pointer stands for no printer at all.
    form.MakePrinter = [] { return std::unique_ptr<QPrinter>(); };
    Open();
    QTest::mouseClick(parts.bt_Print(), Qt::LeftButton);
    EXPECT_EQ(errors.errors, std::vector<std::string>({"No printer is available."}));
    EXPECT_TRUE(form.isVisible());

    // Page Setup still works without one.
    form.RunPageSetupDialog = [](QPrinter& printer) {
        // A5 is 148 mm wide, so the setup reads 14800 and the page bitmap 1480 pixels.
        printer.setPageSize(QPageSize(QPageSize::A5));
        return true;
    };
    QTest::mouseClick(parts.bt_PageSetup(), Qt::LeftButton);
    EXPECT_EQ(form.PageSetup().PageWidth, 14800);
    EXPECT_EQ(form.PageBitmap().Width(), 1480);

    TempDir temp;
    // The folder does not exist, so the PDF printer has nowhere to write and the job cannot start.
    const std::string nowhere = temp.File("no such folder/page.pdf");
    form.MakePrinter = PdfPrinterTo(nowhere);
    // Cleared so the count below sees only the error of this click.
    errors.errors.clear();
    QTest::mouseClick(parts.bt_Print(), Qt::LeftButton);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors.front().find("Cannot start printing"), std::string::npos)
        << errors.errors.front();
    EXPECT_FALSE(PathExists(nowhere));
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace kn::test
