// The viewer's commands where they differ from the editor's: its one hover menu under the title,
// its pop-up menu and shortcuts (no paste, nothing that changes the notebook), and its save
// commands with an empty strip.
#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMenu>
#include <QTimer>

#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/PrintForm.h"
#include "dialogs/SaveDialogForm.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/HoverPointer.h"
#include "tests/viewer/ViewerFixture.h"

namespace kn::test {
namespace {

// Closes every modal window as soon as it shows, as Esc does, and counts them.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++closed;
                modal->close();
            }
        });
        timer_.start(5);
    }
    int closed = 0;

private:
    QTimer timer_;
};

class ViewerCommandsTest : public ViewerFixture {
protected:
    void Load() {
        viewer = StartLoadedViewer();
        ASSERT_EQ(store().Count(), 3);
        QApplication::setActiveWindow(&form());
    }
    TMainForm& form() { return *viewer->MainForm; }
    WindowParts parts() { return WindowParts(form()); }
    TImageStore& store() { return *viewer->MainForm->Images; }

    // Which hover panels are open: the header bar, the notebook menu, the image menu.
    std::string Open() { return OpenHoverPanels(parts().Frame); }
    void Type(QWidget* focus, QKeyCombination key) {
        // A window closed before leaves none active on this platform.
        QApplication::setActiveWindow(&form());
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 1000));
        QTest::keyClick(form().windowHandle(), key.key(), key.keyboardModifiers());
    }

    std::unique_ptr<TViewerProgram> viewer;
};

// The title opens the one menu right under it, as wide; the strip, the preview, the scroll column
// and the bare title bar close it; nothing else does.
TEST_F(ViewerCommandsTest, TheTitleOpensTheOneMenuUnderIt) {
    Load();
    QStringList entries;
    for (int i = 0; i < parts().Frame.ImagesPanel()->layout()->count(); ++i) {
        QWidget* entry = parts().Frame.ImagesPanel()->layout()->itemAt(i)->widget();
        auto* button = qobject_cast<TSpeedButton*>(entry);
        entries << (button ? button->text() : QStringLiteral("-"));
    }
    EXPECT_EQ(entries, QStringList({"View Selected", "-", "Copy", "-", "Save Image As...",
                                    "Save All Images...", "-", "Print Image..."}));
    EXPECT_EQ(Open(), "---");

    PointAt(parts().Frame.MenuPanel());
    ASSERT_EQ(Open(), "--I");
    const QRect title(parts().Frame.MenuPanel()->mapTo(&form(), QPoint()),
                      parts().Frame.MenuPanel()->size());
    const QRect menu(parts().Frame.ImagesPanel()->mapTo(&form(), QPoint()),
                     parts().Frame.ImagesPanel()->size());
    EXPECT_EQ(menu.size(), QSize(175, 154));
    EXPECT_EQ(menu.left(), title.left());
    EXPECT_EQ(menu.width(), title.width());
    EXPECT_EQ(menu.top(), parts().Frame.ToolsPanel()->geometry().bottom() + 1);
    for (TSpeedButton* hidden : {parts().Frame.bt_Paste(), parts().Frame.bt_Rename(),
                                 parts().Frame.bt_Remove(), parts().Frame.bt_RemoveAll()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();

    parts().Run(Command::ViewSelected);
    QTest::qWait(10);
    QWidget* info = parts().Info.PanelFill9();
    const struct {
        const char* what;
        QWidget* target;
        QPoint at;
        const char* open;
    } steps[] = {
        {"info panel", info, {}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "--I"},
        {"a menu entry", parts().Frame.bt_SaveImageAs(), {}, "--I"},
        {"info panel", info, {}, "--I"},
        {"status bar", parts().Status.pn_FileName(), {}, "--I"},
        // The strip's right end: the menu covers its left.
        {"strip",
         parts().Strip.ThumbView1(),
         {parts().Strip.ThumbView1()->width() - 15, 60},
         "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "--I"},
        {"scroll column", parts().Strip.PanelFill8(), {}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "--I"},
        {"preview", parts().Preview.ImageView1(), {30, 30}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "--I"},
        {"title bar beside the text", parts().Frame.ToolsPanel(), {320, 10}, "---"},
    };
    for (const auto& step : steps) {
        PointAt(step.target, step.at);
        EXPECT_EQ(Open(), step.open) << step.what;
    }
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
}

TEST_F(ViewerCommandsTest, EachMenuCommandClosesTheMenuBeforeItRuns) {
    Load();
    // A command that goes on to show its window is answered with Esc.
    ModalCloser cancelDialogs;
    for (TSpeedButton* button :
         {parts().Frame.bt_ViewImage(), parts().Frame.bt_Copy(), parts().Frame.bt_SaveImageAs(),
          parts().Frame.bt_ExtractAllImages(), parts().Frame.bt_PrintImage()}) {
        // From outside the title: the last command's button hid under the pointer.
        PointAt(parts().Info.PanelFill9());
        PointAt(parts().Frame.MenuPanel());
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        PointAt(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Open(), "---") << button->objectName().toStdString();
    }
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
}

// The pop-up menu shows the viewer's five commands with their keys; the keys of the editor's
// other commands do nothing, and Ctrl+V only switches the view.
TEST_F(ViewerCommandsTest, ThePopupMenuAndItsKeys) {
    Load();
    QMenu* popup = parts().Popup.PopupMenu1();
    popup->popup(form().mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QStringList shown;
    for (QAction* action : popup->actions()) {
        // A hidden entry and a separator that would stand beside another take no place.
        if (popup->actionGeometry(action).isEmpty())
            continue;
        shown << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + "=" + action->shortcut().toString());
    }
    popup->close();
    EXPECT_EQ(shown, QStringList({"View Selected=Ctrl+V", "-", "Copy Image=Ctrl+C", "-",
                                  "Save Image As...=Ctrl+I", "Save All Images...=Ctrl+X", "-",
                                  "Print Image...=Ctrl+P"}));

    TThumbView* strip = parts().Strip.ThumbView1();
    const QImage other = Filled(7, 7, Qt::yellow);
    QGuiApplication::clipboard()->setImage(other);
    Type(strip, Qt::CTRL | Qt::Key_V);
    EXPECT_TRUE(parts().Preview.ImageView1()->isVisible());
    EXPECT_EQ(store().Count(), 3) << "nothing pasted";
    Type(strip, Qt::CTRL | Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(200, 120));

    // Each key of a window command shows that window, from the strip and from the preview.
    const struct {
        QKeyCombination key;
        QWidget* window;
        QAbstractButton* closeIt;
    } windows[] = {
        {Qt::CTRL | Qt::Key_I, viewer->SaveDialogForm,
         test::SaveDialogPage(*viewer->SaveDialogForm).bt_CancelSave()},
        {Qt::CTRL | Qt::Key_X, viewer->DirectoryDialogForm,
         test::FolderPickerPage(*viewer->DirectoryDialogForm).bt_Cancel()},
        {Qt::CTRL | Qt::Key_P, viewer->PrintForm, test::PrintPage(*viewer->PrintForm).bt_Exit()},
    };
    for (QWidget* focus :
         {static_cast<QWidget*>(strip), static_cast<QWidget*>(parts().Preview.ImageView1())}) {
        for (const auto& w : windows) {
            int shownTimes = 0;
            WhenShown(*w.window, [&] {
                ++shownTimes;
                w.closeIt->click();
            });
            Type(focus, w.key);
            QTest::qWait(10);
            EXPECT_EQ(shownTimes, 1) << w.window->objectName().toStdString() << " from "
                                     << focus->objectName().toStdString();
        }
    }

    // Add, Open, Save, Create EXE, Rename, Remove and Clear All are not the viewer's.
    ModalCloser watch;
    for (QKeyCombination key :
         {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_O, Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_E,
          Qt::CTRL | Qt::Key_R, Qt::CTRL | Qt::Key_Delete, Qt::SHIFT | Qt::Key_Delete}) {
        Type(strip, key);
        QTest::qWait(10);
        EXPECT_EQ(watch.closed, 0) << QKeySequence(key).toString().toStdString();
    }
    EXPECT_EQ(store().Count(), 3);
    EXPECT_FALSE(parts().Rename.pn_Rename()->isVisible());
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
}

// A notebook that failed to load leaves an empty strip: Save Image As, Save All Images and IPTC
// Save Changes do nothing.
TEST_F(ViewerCommandsTest, WithAnEmptyStripTheSaveCommandsDoNothing) {
    viewer = StartViewer([&] { return !recorder.errors.empty(); }, false);
    ASSERT_EQ(recorder.errors.size(), 1u) << "the missing notebook";
    ModalCloser watch;
    parts().Info.StringGrid2()->SetCells(1, 3, QStringLiteral("typed"));
    parts().Info.PageControl1()->setCurrentIndex(1);
    for (QAbstractButton* command :
         {static_cast<QAbstractButton*>(parts().Frame.bt_SaveImageAs()),
          static_cast<QAbstractButton*>(parts().Frame.bt_ExtractAllImages()),
          static_cast<QAbstractButton*>(parts().Info.SpeedButton14())}) {
        QTest::mouseClick(command, Qt::LeftButton);
        QTest::qWait(10);
        EXPECT_EQ(watch.closed, 0) << command->objectName().toStdString();
    }
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 3), QStringLiteral("typed"));
    EXPECT_TRUE(parts().Held.SaveAllImagesFolder().empty());
    EXPECT_EQ(recorder.errors.size(), 1u);
}

}  // namespace
}  // namespace kn::test
