/*
 * Drives the main window's frame with simulated mouse input. The corner zone of the resize panel
 * resizes the form down to its smallest size, the bare title bar moves and maximises it, and
 * panels lying over the frame keep their own presses. Right clicks still reach the popup menu, and
 * the title buttons maximise, restore and minimise the window and toggle the info panel. Each test
 * calls Start() first, reaches widgets through parts() and the window through form(), and checks
 * geometry, window state, cursor shape, the held move or resize state, and button hints and
 * glyphs.
 */
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <vector>

#include "mainwindow/FormParts.h"
#include "tests/mainwindow/EditorFixture.h"
#include "widgets/Glyphs.h"

namespace kn::test {
namespace {

class FrameTest : public EditorFixture {
protected:
    // A point of the resize panel, `fromRight` and `fromBottom` pixels in from its corner.
    QPoint Corner(int fromRight, int fromBottom) {
        // Counts back from the panel's own width and height, so Corner(10, 10) lies ten pixels in
        // on each axis. The tests therefore hold whatever size the panel has.
        return QPoint(parts().Frame.ResizePanel()->width() - fromRight,
                      parts().Frame.ResizePanel()->height() - fromBottom);
    }
};

TEST_F(FrameTest, ResizesFromTheCornerZoneWithinLimits) {
    Start();
    // Each case presses at an offset from the corner, drags by a vector and expects a size. From
    // 900 x 600, a drag of 50, 30 gives 950 x 630, while a press 31 pixels in on either axis lies
    // outside the zone and leaves 900 x 600.
    struct Case {
        QPoint press;  // in from the bottom-right corner
        QPoint drag;
        QSize size;
    } const cases[] = {
        {{10, 10}, {50, 30}, {950, 630}},   {{30, 30}, {-100, -80}, {800, 520}},
        {{0, 0}, {-600, -600}, {760, 495}},  // the smallest size holds
        {{31, 10}, {50, 30}, {900, 600}},    // outside the zone: no resize
        {{10, 31}, {50, 30}, {900, 600}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same 900 x 600 window. The short wait lets that size take
        // effect before the panel's size is read for the press point.
        form().resize(900, 600);
        QTest::qWait(10);
        QWidget* panel = parts().Frame.ResizePanel();
        const QPoint press = Corner(c.press.x(), c.press.y());
        QTest::mousePress(panel, Qt::LeftButton, {}, press);
        QTest::mouseMove(panel, press + c.drag);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, press + c.drag);
        EXPECT_EQ(form().size(), c.size) << c.press.x() << "," << c.press.y();
        // The release must end the drag in each case, so that the next case's press starts with
        // nothing held.
        EXPECT_FALSE(parts().Held.Resizing());
    }
}

TEST_F(FrameTest, DiagonalArrowOnlyOverTheCornerZoneAndResizeEndsOnLeaving) {
    Start();
    QWidget* panel = parts().Frame.ResizePanel();
    QTest::mouseMove(panel, Corner(5, 5));
    EXPECT_EQ(panel->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(panel, Corner(40, 5));
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);

    // A press in the zone starts a resize. The Leave event below must end it and bring back the
    // arrow, so the later move leaves the size unchanged.
    QTest::mousePress(panel, Qt::LeftButton, {}, Corner(5, 5));
    EXPECT_TRUE(parts().Held.Resizing());
    // The pointer leaves the panel.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel, &leave);
    EXPECT_FALSE(parts().Held.Resizing());
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
    const QSize before = form().size();
    QTest::mouseMove(panel, Corner(5, 5) + QPoint(40, 40));
    EXPECT_EQ(form().size(), before);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, Corner(5, 5));
}

TEST_F(FrameTest, MovesByTheTitleBar) {
    Start();
    // The window is placed at a known point so the drag can be checked exactly: 100, 80 plus the
    // drag of 40, 25 gives 140, 105. After the release, further movement must leave it there.
    form().move(100, 80);
    QTest::qWait(10);
    QWidget* title = parts().Frame.ToolsPanel();
    const QPoint bare(320, 10);  // right of the title text, left of the buttons
    // The press must land on the title bar's own face, not on a child widget, or no move would
    // start.
    ASSERT_EQ(title->childAt(bare), nullptr);
    QTest::mousePress(title, Qt::LeftButton, {}, bare);
    EXPECT_TRUE(parts().Held.Moving());
    QTest::mouseMove(title, bare + QPoint(40, 25));
    EXPECT_EQ(form().pos(), QPoint(140, 105));
    QTest::mouseRelease(title, Qt::LeftButton, {}, bare);
    EXPECT_FALSE(parts().Held.Moving());
    QTest::mouseMove(title, bare + QPoint(10, 10));
    EXPECT_EQ(form().pos(), QPoint(140, 105));
}

// Only a press on the title bar's or the resize panel's own face moves or resizes the window:
// the title text, the status panels and the info panel over the grip zone keep theirs.
TEST_F(FrameTest, PressesOnPanelsOverTheFrameMoveAndResizeNothing) {
    Start();
    form().setGeometry(100, 80, 900, 600);
    QTest::qWait(10);
    const QRect before = form().geometry();
    const auto dragOn = [](QWidget* widget, QPoint at) {
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseMove(widget, at + QPoint(40, 30));
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at + QPoint(40, 30));
    };
    // The title text lies on the title bar, yet neither a drag nor a double click on it may move
    // or maximise the window.
    dragOn(parts().Frame.MenuPanel(), QPoint(30, 10));
    EXPECT_FALSE(parts().Held.Moving());
    QTest::mouseDClick(parts().Frame.MenuPanel(), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_FALSE(form().windowState() & Qt::WindowMaximized);
    // Every status panel, and the info panel, at its point nearest the grip zone.
    for (QWidget* panel :
         std::vector<QWidget*>{parts().Status.pn_NameNotebook(), parts().Status.pn_NumImage(),
                               parts().Status.pn_FileName(), parts().Status.pn_ImageSize(),
                               parts().Info.PanelFill9()}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        // Two pixels in from each panel's bottom-right corner is the point nearest the grip zone.
        // None of these presses may start a resize, and the geometry checked after the loop must
        // be unchanged.
        dragOn(panel, QPoint(panel->width() - 2, panel->height() - 2));
        EXPECT_FALSE(parts().Held.Resizing());
    }
    EXPECT_EQ(form().geometry(), before);

    // The title bar's own face still moves the window.
    dragOn(parts().Frame.ToolsPanel(), QPoint(320, 10));
    // A drag of 40, 30 on the bare title bar moves the window by exactly that amount from where it
    // started.
    EXPECT_EQ(form().pos(), before.topLeft() + QPoint(40, 30));
}

// Right clicks on the strip, its scroll column and the zoom bar still open the popup menu of the
// panels they lie on.
TEST_F(FrameTest, ThePopupMenuStillOpensOverTheStripAndThePreview) {
    Start();
    parts().Run(Command::ViewSelected);
    QTest::qWait(10);
    for (QWidget* widget :
         std::vector<QWidget*>{parts().Strip.ThumbView1(), parts().Strip.PanelFill8(),
                               parts().Preview.pn_SelectZoom(), parts().Preview.ImageView1()}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // The menu is hidden before each widget, so isVisible afterwards shows only the menu
        // opened by this widget's own context event.
        parts().Popup.PopupMenu1()->hide();
        const QPoint at(widget->width() / 2, widget->height() / 2);
        // A context event with mouse reason at the widget's centre, carrying the matching global
        // position, as a right click there would send.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &menu);
        EXPECT_TRUE(parts().Popup.PopupMenu1()->isVisible());
    }
    parts().Popup.PopupMenu1()->hide();
}

TEST_F(FrameTest, MaximisesToTheWorkAreaAndRestoresTheEarlierBounds) {
    Start();
    const QRect earlier(50, 60, 800, 520);
    form().setGeometry(earlier);
    QTest::qWait(10);
    // When maximised, the window must fill the screen's available geometry, which leaves out the
    // areas the desktop reserves.
    const QRect workArea = form().screen()->availableGeometry();
    const QImage maximiseGlyph = MakeGlyph(Glyph::Maximize, 24, kGlyphColor).toImage();
    const QImage restoreGlyph = MakeGlyph(Glyph::Restore, 24, kGlyphColor).toImage();
    // Before any maximise the button offers Maximize. After a maximise its hint and glyph switch
    // to Restore, and they switch back on restore.
    EXPECT_EQ(parts().Frame.bt_Restore()->Hint(), "Maximize");

    // By the button, then by double clicks on the title bar.
    for (int round = 0; round < 2; ++round) {
        // Round 0 uses the button and round 1 double clicks the bare title bar. Both go from the
        // 800 x 520 bounds at 50, 60 and must return to exactly that rectangle.
        if (round == 0) {
            QTest::mouseClick(parts().Frame.bt_Restore(), Qt::LeftButton);
        } else {
            QTest::mouseDClick(parts().Frame.ToolsPanel(), Qt::LeftButton, {}, QPoint(320, 10));
            QTest::mouseRelease(parts().Frame.ToolsPanel(), Qt::LeftButton, {}, QPoint(320, 10));
        }
        EXPECT_TRUE(form().windowState() & Qt::WindowMaximized);
        EXPECT_EQ(form().geometry(), workArea);
        EXPECT_EQ(parts().Frame.bt_Restore()->Hint(), "Restore");
        EXPECT_EQ(parts().Frame.bt_Restore()->Glyph().toImage(), restoreGlyph);

        if (round == 0) {
            QTest::mouseClick(parts().Frame.bt_Restore(), Qt::LeftButton);
        } else {
            QTest::mouseDClick(parts().Frame.ToolsPanel(), Qt::LeftButton, {}, QPoint(320, 10));
            QTest::mouseRelease(parts().Frame.ToolsPanel(), Qt::LeftButton, {}, QPoint(320, 10));
        }
        EXPECT_FALSE(form().windowState() & Qt::WindowMaximized);
        EXPECT_EQ(form().geometry(), earlier);
        EXPECT_EQ(parts().Frame.bt_Restore()->Hint(), "Maximize");
        EXPECT_EQ(parts().Frame.bt_Restore()->Glyph().toImage(), maximiseGlyph);
    }
}

TEST_F(FrameTest, MinimiseAndTheInfoPanelButton) {
    Start();
    const QImage closePanelGlyph = MakeGlyph(Glyph::PanelClose, 16, kGlyphColor).toImage();
    const QImage showPanelGlyph = MakeGlyph(Glyph::PanelShow, 16, kGlyphColor).toImage();
    EXPECT_EQ(parts().Frame.bt_Collapse()->Glyph().toImage(), closePanelGlyph);
    // A page other than the first is chosen, so the check after reopening shows that the panel
    // keeps its page.
    parts().Info.PageControl1()->setCurrentIndex(2);
    QTest::mouseClick(parts().Frame.bt_Collapse(), Qt::LeftButton);
    EXPECT_FALSE(parts().Info.PanelFill9()->isVisible());
    EXPECT_EQ(parts().Frame.bt_Collapse()->Hint(), "Show Info Panel");
    EXPECT_EQ(parts().Frame.bt_Collapse()->Glyph().toImage(), showPanelGlyph);
    QTest::qWait(10);
    // With the info panel hidden, the work area should take almost all of the form's width, more
    // than the width less 100 pixels.
    EXPECT_GT(parts().WorkArea()->width(), form().width() - 100) << "the work area takes the width";

    QTest::mouseClick(parts().Frame.bt_Collapse(), Qt::LeftButton);
    EXPECT_TRUE(parts().Info.PanelFill9()->isVisible());
    EXPECT_EQ(parts().Frame.bt_Collapse()->Hint(), "Close Info Panel");
    EXPECT_EQ(parts().Frame.bt_Collapse()->Glyph().toImage(), closePanelGlyph);
    EXPECT_EQ(parts().Info.PageControl1()->currentIndex(), 2);

    QTest::mouseClick(parts().Frame.bt_Minimize(), Qt::LeftButton);
    EXPECT_TRUE(form().windowState() & Qt::WindowMinimized);
    // Restoring from minimised goes back to the normal state.
    parts().Run(Command::Restore);
    // The Restore command, issued while the window is minimised, must leave no state flag at all,
    // neither minimised nor maximised.
    EXPECT_EQ(form().windowState(), Qt::WindowNoState);
}

}  // namespace
}  // namespace kn::test
