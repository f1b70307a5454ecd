#include "widgets/FocusReturn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace kn {
namespace {

// A window with a dialog it opened; the window takes the focus back from its dialogs.
class FocusReturnTest : public ::testing::Test {
protected:
    FocusReturnTest() : dialog(&window), inner(&dialog) {
        new TFocusReturn(window);
        window.resize(200, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        Activate(&window);
    }
    static void Activate(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000));
    }
    static void Show(QWidget* w) {
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        Activate(w);
    }

    QWidget window;
    QDialog dialog;
    QDialog inner;  // opened from the dialog
};

TEST_F(FocusReturnTest, AClosedDialogGivesTheFocusBackToWhoOpenedIt) {
    Show(&dialog);
    Show(&inner);
    inner.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000));
    dialog.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));
}

// A dialog closed within the turn of the event loop that showed it: the window system tells of
// its activation only once it is hidden, and the focus still comes back to the window.
TEST_F(FocusReturnTest, ADialogClosedBeforeItsActivationCameGivesTheFocusBack) {
    dialog.show();
    dialog.hide();
    QTest::qWait(20);  // handles the activation that the showing asked for
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));
    Show(&dialog);
    inner.show();
    inner.hide();
    QTest::qWait(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000));
}

// The user went to another program: a dialog that closes then takes nothing from there.
TEST_F(FocusReturnTest, ADialogClosingWhileTheUserIsElsewhereLeavesTheFocusThere) {
    Show(&dialog);
    QApplication::setActiveWindow(nullptr);
    QTest::qWait(20);
    dialog.hide();
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

// A window of its own, not opened by the window, is left alone.
TEST_F(FocusReturnTest, AnotherWindowsDialogIsLeftAlone) {
    QWidget stranger;
    QDialog strangers(&stranger);
    Show(&strangers);
    strangers.hide();
    QTest::qWait(50);
    EXPECT_NE(QApplication::activeWindow(), &window);
}

}  // namespace
}  // namespace kn
