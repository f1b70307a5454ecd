/*
 * Tests the main window's keyboard shortcuts with a fixture that starts the editor, moves the
 * focus to a chosen control and sends real key clicks to the window. The tests check the popup
 * menu's entries and keys in order, and that Ctrl+V switches between thumbnails and the full view.
 * They check that command keys reach their commands from any focused control, that text boxes
 * still get their editing keys, and that the window takes the focus back after each modal dialog
 * closes. Dialogs are answered or closed by timers that poll every 5 ms, and most tests end by
 * checking that the fixture's error list stayed empty.
 */
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include "dialogs/AboutBox.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/mainwindow/HoverPointer.h"
#include "widgets/MessageBoxes.h"

namespace kn::test {
namespace {

class ShortcutTest : public EditorFixture {
protected:
    // Moves the pointer over the menu panel and then over pn_Notebook, so that the menus are
    // showing before a key is typed; the command must then close them.
    void OpenMenus() {
        PointAt(parts().Frame.MenuPanel());
        PointAt(parts().Frame.pn_Notebook());
    }
    // Counts the menus as open while ButtonsPanel is visible.
    bool MenusOpen() { return parts().Frame.ButtonsPanel()->isVisible(); }
    void Type(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        focus->setFocus();
        // setFocus may not take effect at once, so this waits up to a second. A failed ASSERT here
        // returns only from Type, and the calling test goes on running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 1000));
        // The key goes to the window handle, not to the widget, so it passes through Qt's shortcut
        // and focus routing as a real keystroke does.
        QTest::keyClick(form().windowHandle(), key, modifiers);
    }
};

TEST_F(ShortcutTest, PopupMenuEntriesInOrder) {
    Start();
    QStringList entries;
    // Each action becomes "text=shortcut", or "-" for a separator.
    for (QAction* action : parts().Popup.PopupMenu1()->actions())
        entries << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text() + "=" + action->shortcut().toString());
    // Paste Image shows Ctrl+V only in its text, after a tab, and has an empty shortcut, so Ctrl+V
    // is bound only to View Selected.
    EXPECT_EQ(entries, QStringList({"View Selected=Ctrl+V",
                                    "-",
                                    "Add Image(s)...=Ctrl+A",
                                    "-",
                                    "Open Notebook...=Ctrl+O",
                                    "Save Notebook...=Ctrl+S",
                                    "-",
                                    "Create Exe...=Ctrl+E",
                                    "-",
                                    "Copy Image=Ctrl+C",
                                    "Paste Image\tCtrl+V=",
                                    "-",
                                    "Rename Image...=Ctrl+R",
                                    "-",
                                    "Save Image As...=Ctrl+I",
                                    "Save All Images...=Ctrl+X",
                                    "-",
                                    "Print Image...=Ctrl+P",
                                    "-",
                                    "Remove Image=Ctrl+Del",
                                    "Clear All=Shift+Del"}));
}

TEST_F(ShortcutTest, CtrlVOnTheStripTogglesTheView) {
    Start();
    // The first Ctrl+V shows the image view and shrinks the thumbnail panel to 140 pixels. Both
    // the button and the popup entry then read "View Thumbnails".
    Type(parts().Strip.ThumbView1(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(parts().Preview.ImageView1()->isVisible());
    EXPECT_EQ(parts().Strip.pn_Thumbnails()->height(), 140);
    EXPECT_EQ(parts().Frame.bt_ViewImage()->text(), "View Thumbnails");
    EXPECT_EQ(parts().Popup.Entry(Command::ViewSelected)->text(), "View Thumbnails");

    // A second Ctrl+V on the strip switches back, and both captions return to "View Selected".
    Type(parts().Strip.ThumbView1(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(parts().Preview.ImageView1()->isVisible());
    EXPECT_EQ(parts().Frame.bt_ViewImage()->text(), "View Selected");
    EXPECT_EQ(parts().Popup.Entry(Command::ViewSelected)->text(), "View Selected");
    EXPECT_TRUE(errors.errors.empty());
}

// The commands' keys work wherever the focus is in the window: each focused control below runs
// Rename Image with Ctrl+R, which closes the menus first and opens the rename panel.
TEST_F(ShortcutTest, CommandKeysWorkWhereverTheFocusIsInTheWindow) {
    Start();
    const struct {
        const char* what;
        QWidget* focus;
        int page;  // the info panel's page it stands on
    } controls[] = {
        {"strip", parts().Strip.ThumbView1(), 0},
        {"EXIF grid", parts().Info.StringGrid1(), 0},
        {"IPTC grid", parts().Info.StringGrid2(), 1},
        {"GPS grid", parts().Info.StringGrid3(), 2},
        {"notes box", parts().Notes.Memo1(), 3},
        {"annotation", parts().Notes.ed_Annotation(), 0},
        {"tabs", parts().Info.PageControl1()->tabBar(), 0},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        // Hides the rename panel left by the previous row, because otherwise the visibility check
        // below would pass without this row's key.
        parts().Run(Command::CloseRename);
        // Shows the page that holds the control, since a control on a hidden page cannot take the
        // focus and Type would fail.
        parts().Info.PageControl1()->setCurrentIndex(c.page);
        OpenMenus();
        Type(c.focus, Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(parts().Rename.pn_Rename()->isVisible());
        EXPECT_FALSE(MenusOpen());
    }
    // Ctrl+S from the notes box is Save Notebook, whose dialog comes up.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Puts one image into the notebook before Save Notebook is run from the notes box.
    form().PasteImage(picture);
    bool saveAsked = false;
    // Once the notebook dialog is up, the callback records that it came and clicks Cancel, so the
    // test does not wait inside the dialog.
    DialogAnswer answer(*program->OpenSaveGeneralForm, [&] {
        saveAsked = true;
        NotebookDialogPage(*program->OpenSaveGeneralForm).bt_CancelOpen()->click();
    });
    Type(parts().Notes.Memo1(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saveAsked; }, 5000));
    EXPECT_TRUE(errors.errors.empty());
}

// A text box keeps its editing keys: Ctrl+A, C, X, V and Z select, copy, cut, paste and undo in
// it, whatever command they stand for elsewhere. A dialog any of them opened would be closed and
// named here.
TEST_F(ShortcutTest, TextBoxesKeepTheirEditingKeys) {
    Start();
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    form().PasteImage(picture);
    QStringList dialogs;
    QTimer poll;
    // Any modal widget that appears is closed and its objectName recorded, so a dialog that a key
    // opened by mistake cannot block the test and is named in the failure.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs.append(modal->objectName());
            modal->close();
        }
    });
    poll.start(5);

    TStringGrid* iptc = parts().Info.StringGrid2();
    const struct {
        const char* what;
        std::function<QWidget*()> open;  // focuses the box, holding "abc"
        std::function<QString(QWidget*)> text;
        std::function<QString(QWidget*)> selected;
    } boxes[] = {
        {"notes box",
         [&]() -> QWidget* {
             parts().Notes.Memo1()->setPlainText("abc");
             return parts().Notes.Memo1();
         },
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); },
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->textCursor().selectedText(); }},
        {"annotation",
         [&]() -> QWidget* {
             parts().Notes.ed_Annotation()->setText("abc");
             return parts().Notes.ed_Annotation();
         },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->selectedText(); }},
        {"IPTC cell",
         [&]() -> QWidget* {
             // Shows the IPTC page, puts the focus on a cell, writes "abc" into it and opens its
             // editor. The editor, not the grid, is then the focus widget returned.
             parts().Info.PageControl1()->setCurrentIndex(1);
             iptc->setFocus();
             iptc->setCurrentCell(8, 1);
             iptc->SetCells(1, 9, "abc");
             iptc->editItem(iptc->item(8, 1));
             return QApplication::focusWidget();
         },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->selectedText(); }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        QWidget* focus = box.open();
        // The text and selected callbacks cast without checking, so the focused widget must be one
        // of these two kinds.
        ASSERT_TRUE(qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
        Type(focus, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box.selected(focus), "abc");
        // Worked sequence: Ctrl+A selects "abc", Ctrl+C copies it, Ctrl+X leaves "", two pastes
        // give "abcabc", and Ctrl+Z undoes the second paste back to "abc".
        Type(focus, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
        Type(focus, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(box.text(focus), "");
        Type(focus, Qt::Key_V, Qt::ControlModifier);
        Type(focus, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.text(focus), "abcabc");
        Type(focus, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box.text(focus), "abc");
        // If a key had reached a window command, the view would be showing or the store would hold
        // more than the single pasted image.
        EXPECT_FALSE(parts().Preview.ImageView1()->isVisible()) << "Ctrl+V toggled the view";
        EXPECT_EQ(store().Count(), 1);
    }
    // Gives the poll timer a few more ticks to catch a dialog that came up late.
    QTest::qWait(20);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(", ").toStdString();
    EXPECT_TRUE(errors.errors.empty());
}

// The window takes the focus back when a dialog or a message box it opened closes, so its keys
// work again at once (also without a window manager, which would otherwise leave the focus
// nowhere).
TEST_F(ShortcutTest, TheWindowTakesTheFocusBackFromItsDialogsAndMessageBoxes) {
    Start();
    TMessageBoxes boxes;
    ScopedErrorReporter toRecorder(errors);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    form().PasteImage(picture);
    const struct {
        const char* what;
        Command command;
        std::function<void(QWidget* modal)> answer;
    } cases[] = {
        {"about box", Command::About,
         [&](QWidget*) { AboutPage(*program->AboutBox).bt_OKAbout()->click(); }},
        {"notebook dialog", Command::SaveNotebook,
         [&](QWidget*) {
             NotebookDialogPage(*program->OpenSaveGeneralForm).bt_CancelOpen()->click();
         }},
        {"question", Command::ClearAll,
         [](QWidget* modal) {
             auto* box = qobject_cast<QMessageBox*>(modal);
             ASSERT_TRUE(box);
             box->button(QMessageBox::Cancel)->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The focus starts in the notes box, so the check below shows the window took it back
        // after the dialog closed.
        parts().Notes.Memo1()->setFocus();
        QStringList opened;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The opened list guard answers each case's dialog only once, even if the timer fires
            // again before the dialog has closed.
            if (!modal || !modal->isVisible() || !opened.isEmpty())
                return;
            opened.append(modal->objectName());
            c.answer(modal);
        });
        poll.start(5);
        parts().TryRun(c.command);
        // Right after TryRun returns, exactly one dialog is expected to have come up and been
        // answered during the call.
        EXPECT_EQ(opened.size(), 1);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &form(); }, 10000));
        // The focus must sit on a widget inside the window, or the window's keys would not reach
        // it.
        EXPECT_TRUE(form().isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kn::test
