#include <QMenu>

#include "tests/mainwindow/EditorFixture.h"
#include "tests/mainwindow/HoverPointer.h"

namespace kn::test {
namespace {

class ShortcutTest : public EditorFixture {
protected:
    void OpenMenus() {
        PointAt(parts().Frame.MenuPanel());
        PointAt(parts().Frame.pn_Notebook());
    }
    bool MenusOpen() { return parts().Frame.ButtonsPanel()->isVisible(); }
    void Type(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 1000));
        QTest::keyClick(form().windowHandle(), key, modifiers);
    }
};

TEST_F(ShortcutTest, PopupMenuEntriesInOrder) {
    Start();
    QStringList entries;
    for (QAction* action : parts().Popup.PopupMenu1()->actions())
        entries << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text() + "=" + action->shortcut().toString());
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
    Type(parts().Strip.ThumbView1(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(parts().Preview.ImageView1()->isVisible());
    EXPECT_EQ(parts().Strip.pn_Thumbnails()->height(), 140);
    EXPECT_EQ(parts().Frame.bt_ViewImage()->text(), "View Thumbnails");
    EXPECT_EQ(parts().Popup.Entry(Command::ViewSelected)->text(), "View Thumbnails");

    Type(parts().Strip.ThumbView1(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(parts().Preview.ImageView1()->isVisible());
    EXPECT_EQ(parts().Frame.bt_ViewImage()->text(), "View Selected");
    EXPECT_EQ(parts().Popup.Entry(Command::ViewSelected)->text(), "View Selected");
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ShortcutTest, MenuShortcutsBelongToTheStripAndPreviewOnly) {
    Start();
    // Ctrl+S in the notes memo is typing, not a command: the menus stay open.
    OpenMenus();
    Type(parts().Notes.Memo1(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(MenusOpen());
    EXPECT_TRUE(parts().Notes.Memo1()->toPlainText().isEmpty());
    Type(parts().Notes.Memo1(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(parts().Preview.ImageView1()->isVisible());

    // The same key on the strip runs Save Notebook, which closes the menus first.
    Type(parts().Strip.ThumbView1(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(MenusOpen());
}

}  // namespace
}  // namespace kn::test
