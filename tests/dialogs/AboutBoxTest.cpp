/*
 * Checks TAboutBox against a 900 by 600 main window set off the screen's centre: the size, texts
 * and placement of the editor's and the viewer's box, their placement again after a move and a
 * re-show, dragging from any point of the face, the project link, and closing with Ok. Each test
 * builds its own box parented to the main window, shows it and waits for exposure before
 * measuring, and reads its controls through AboutPage. URLs the box opens land in the fixture's
 * LauncherRecorder, so a test can see whether a drag or a click opened anything.
 */
#include "dialogs/AboutBox.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <vector>

#include "tests/dialogs/DialogPages.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "widgets/DesktopLauncher.h"

namespace kn::test {
namespace {

// Records what would have been opened; the desktop is never asked.
struct LauncherRecorder : IDesktopLauncher {
    std::vector<QUrl> opened;
    // Answers with a fixed name, whatever it is asked about.
    QString DefaultApplication(const QString&) override { return QStringLiteral("viewer.desktop"); }
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    // Routed through OpenUrl, so a URL opened either way lands in opened once, and the link test's
    // count of one holds whichever call the box makes.
    bool OpenInWebBrowser(const QUrl& url) override { return OpenUrl(url); }
};

class AboutBoxTest : public ::testing::Test {
protected:
    // A main window standing somewhere off the screen's centre.
    QWidget mainWindow;
    LauncherRecorder launcher;
    // Declared after launcher, so it is built after the recorder and destroyed before it, and the
    // recorder it is given outlives it.
    ScopedDesktopLauncher launcherScope{launcher};

    void SetUp() override {
        mainWindow.setGeometry(40, 60, 900, 600);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }
    void Show(TAboutBox& box) {
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
};

TEST_F(AboutBoxTest, EachProgramShowsItsOwnNameWhereItsDesignPlacesIt) {
    TAboutBox editorBox(&mainWindow);
    TAboutBox viewerBox(&mainWindow, QStringLiteral("Kelvo Davurozi Voziro"),
                        TAboutPlacement::ScreenCenter);
    const QPoint screenCentre = mainWindow.screen()->availableGeometry().center();
    // Without this guard both rows could pass wherever the box stood, since the two expected
    // centres would coincide.
    ASSERT_NE(mainWindow.frameGeometry().center(), screenCentre);
    struct Row {
        TAboutBox& box;
        QString name;
        QPoint centre;
    } const rows[] = {
        {editorBox, QStringLiteral("Kelvo Notebook"), mainWindow.frameGeometry().center()},
        {viewerBox, QStringLiteral("Kelvo Davurozi Voziro"), screenCentre},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        Show(row.box);
        const AboutPage page{row.box};
        EXPECT_EQ(row.box.ClientSize(), QSize(244, 347));
        EXPECT_EQ(page.ProductName()->text(), row.name);
        EXPECT_EQ(row.box.windowTitle(), row.name);
        EXPECT_EQ(page.Version()->text(), QStringLiteral("Version 1.0"));
        EXPECT_EQ(page.Label1()->text().split(QLatin1Char('\n')).size(), 8);
        // One pixel of slack between the two centres, since QRect::center rounds down and the box
        // and its reference need not both have odd or both even sizes.
        EXPECT_LE((row.box.frameGeometry().center() - row.centre).manhattanLength(), 1);
        // Every line of every label can be read: none is cut by the box or its panel.
        for (QLabel* label : page.Panel1()->findChildren<QLabel*>()) {
            EXPECT_TRUE(page.Panel1()->rect().contains(label->geometry()))
                << label->objectName().toStdString();
            // Word-wrapped labels report the height they need at their actual width through
            // heightForWidth, others report -1 and fall back to sizeHint; the label may be one
            // pixel short of that need.
            EXPECT_LE(label->heightForWidth(label->width()) > 0
                          ? label->heightForWidth(label->width())
                          : label->sizeHint().height(),
                      label->height() + 1)
                << label->objectName().toStdString();
        }
        // Shown again after the user moved it, it stands in its place again.
        row.box.move(row.box.pos() + QPoint(70, 30));
        // Hiding and showing again passes only if the box is placed at each show, not only once
        // when built.
        row.box.hide();
        Show(row.box);
        EXPECT_LE((row.box.frameGeometry().center() - row.centre).manhattanLength(), 1);
        row.box.hide();
    }
}

TEST_F(AboutBoxTest, ADragOnAnyPointOfTheFaceMovesTheBoxByThePointersOffset) {
    TAboutBox box(&mainWindow);
    Show(box);
    const AboutPage page{box};
    struct Row {
        const char* what;
        QWidget* grabbed;
        QPoint at;
    } const rows[] = {
        {"the face", page.PanelFill1(), QPoint(3, 340)},
        {"the inner panel", page.Panel1(), QPoint(200, 150)},
        {"the product name", page.ProductName(), QPoint(5, 5)},
        {"the requirements", page.Label1(), QPoint(20, 40)},
        {"the border", &box, QPoint(0, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint start = box.pos();
        // The press and the move by (17, -9) are in the grabbed widget's own coordinates; the
        // box's top-left must follow by exactly that offset, whether the point lies on a child or,
        // in the border row, at x 0 of the box itself.
        QTest::mousePress(row.grabbed, Qt::LeftButton, {}, row.at);
        QTest::mouseMove(row.grabbed, row.at + QPoint(17, -9));
        EXPECT_EQ(box.pos(), start + QPoint(17, -9));
        QTest::mouseRelease(row.grabbed, Qt::LeftButton, {}, row.at + QPoint(17, -9));
        QTest::mouseMove(row.grabbed, row.at + QPoint(40, 40));
        EXPECT_EQ(box.pos(), start + QPoint(17, -9)) << "the release ends the drag";
        // None of these points is the link, so nothing may be opened.
        EXPECT_TRUE(launcher.opened.empty());
    }
}

TEST_F(AboutBoxTest, TheLinkOpensTheProjectsAddressAndDoesNotDrag) {
    TAboutBox box(&mainWindow);
    Show(box);
    QLabel* link = AboutPage{box}.Label4();
    const QPoint start = box.pos();
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 6));
    QTest::mouseMove(link, QPoint(14, 8));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(14, 8));
    EXPECT_EQ(box.pos(), start);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened.front(), QUrl(QString::fromLatin1(kProjectAddress)));
    EXPECT_TRUE(box.isVisible()) << "the box stays open";
}

TEST_F(AboutBoxTest, OkByClickOrAltOClosesWithOne) {
    TAboutBox box(&mainWindow);
    TSpeedButton* ok = AboutPage{box}.bt_OKAbout();
    // In client coordinates the button spans x 73 to 170 and y 304 to 337, inside the 244 by 347
    // client the first test checks.
    EXPECT_EQ(ok->geometry(), QRect(73, 304, 97, 33));
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Alt+O" : "click");
        // Reset each round, so the 1 read after the close can only come from that round's Ok.
        box.setResult(0);
        Show(box);
        // The Alt+O is sent to the box's window; making the box the active window lets its
        // mnemonic receive it.
        QApplication::setActiveWindow(&box);
        if (byKey)
            QTest::keyClick(box.windowHandle(), Qt::Key_O, Qt::AltModifier);
        else
            QTest::mouseClick(ok, Qt::LeftButton);
        // A mnemonic shows the button pressed for a moment before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !box.isVisible(); }, 2000));
        EXPECT_EQ(box.result(), 1);
    }
}

}  // namespace
}  // namespace kn::test
