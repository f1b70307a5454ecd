/*
 * Checks the title bar's hover menus as the pointer moves. OpenHoverPanels reads them as a
 * three-letter code for the buttons panel, the notebook menu and the images menu. One test walks
 * the pointer along a fixed route and expects a code after each step. Another shows that pointing
 * into the preview closes the menus, and the last clicks each menu command and expects the menus
 * to close, except after Associate.
 */
#include <QTimer>

#include "tests/mainwindow/EditorFixture.h"
#include "tests/mainwindow/HoverPointer.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

class HoverMenuTest : public EditorFixture {
protected:
    std::string Open() { return OpenHoverPanels(parts().Frame); }
};

TEST_F(HoverMenuTest, MenusOpenSwapAndCloseAsThePointerMoves) {
    Start();
    QWidget* info = parts().Info.PanelFill9();
    // Each step moves to its target's centre, or to `at` when it is set, and gives the code that
    // must follow. The title text opens the buttons, the Notebook and Images entries swap which
    // menu is shown, and the strip or the scroll column closes everything.
    struct Step {
        const char* what;
        QWidget* target;
        QPoint at;
        const char* open;
    } const steps[] = {
        {"info panel", info, {}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "B--"},
        {"Notebook", parts().Frame.pn_Notebook(), {}, "BN-"},
        {"Images", parts().Frame.pn_Images(), {}, "B-I"},
        {"Notebook again", parts().Frame.pn_Notebook(), {}, "BN-"},
        {"a notebook command", parts().Frame.bt_Open(), {}, "BN-"},
        {"info panel", info, {}, "BN-"},
        {"status bar", parts().Status.pn_FileName(), {}, "BN-"},
        {"strip", parts().Strip.ThumbView1(), {}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "B--"},
        {"Images", parts().Frame.pn_Images(), {}, "B-I"},
        {"an image command", parts().Frame.bt_Remove(), {}, "B-I"},
        {"scroll column", parts().Strip.PanelFill8(), {}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "B--"},
        // Back from the title text onto the bare title bar: Qt sends the title bar no enter.
        {"title bar beside the text", parts().Frame.ToolsPanel(), {320, 10}, "---"},
        {"title text", parts().Frame.MenuPanel(), {}, "B--"},
        {"Help button", parts().Frame.bt_Help(), {}, "B--"},
        {"title bar beside the buttons", parts().Frame.ToolsPanel(), {320, 10}, "---"},
    };
    // The steps depend on one another in order, so the same target can expect different codes. The
    // info panel expects "---" first and "BN-" later, once a menu is open.
    for (const Step& step : steps) {
        PointAt(step.target, step.at);
        EXPECT_EQ(Open(), step.open) << step.what;
    }
}

TEST_F(HoverMenuTest, ThePreviewClosesTheMenus) {
    Start();
    parts().Run(Command::ViewSelected);
    QTest::qWait(10);
    PointAt(parts().Frame.MenuPanel());
    PointAt(parts().Frame.pn_Images());
    ASSERT_EQ(Open(), "B-I");
    // Points 30 pixels in from the preview's left and bottom edges. Moving there must close the
    // images menu opened just before.
    PointAt(parts().Preview.ImageView1(), QPoint(30, parts().Preview.ImageView1()->height() - 30));
    EXPECT_EQ(Open(), "---");
}

TEST_F(HoverMenuTest, MenuCommandsCloseTheMenusBeforeTheyRunExceptAssociate) {
    // Associate writes into the user's desktop folders: these ones are the test's own.
    ScopedUserHome home;
    Start();
    struct Case {
        // A pointer to the FrameParts accessor for the button, which the loop calls on
        // parts().Frame.
        TSpeedButton* (FrameParts::*button)() const;
        bool notebookMenu;
        bool closes;
    } const cases[] = {
        {&FrameParts::bt_AddImages, true, true},    {&FrameParts::bt_Open, true, true},
        {&FrameParts::bt_Save, true, true},         {&FrameParts::bt_CreateExe, true, true},
        {&FrameParts::bt_Associate, true, false},   {&FrameParts::bt_Copy, false, true},
        {&FrameParts::bt_Paste, false, true},       {&FrameParts::bt_Rename, false, true},
        {&FrameParts::bt_SaveImageAs, false, true}, {&FrameParts::bt_ExtractAllImages, false, true},
        {&FrameParts::bt_PrintImage, false, true},  {&FrameParts::bt_Remove, false, true},
        {&FrameParts::bt_RemoveAll, false, true},   {&FrameParts::bt_ViewImage, false, true},
    };
    // A command that goes on to show its dialog (Open Notebook asks even with an empty strip) is
    // answered with Esc, as a user who only wanted the menu closed would.
    QTimer cancelDialogs;
    // Every 20 ms any modal widget is closed, so a command that opens a dialog returns to the test
    // instead of waiting.
    QObject::connect(&cancelDialogs, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    cancelDialogs.start(20);
    for (const Case& c : cases) {
        TSpeedButton* button = (parts().Frame.*(c.button))();
        // The buttons and then the matching menu are opened again before each click, because most
        // commands close them.
        PointAt(parts().Frame.MenuPanel());
        PointAt(c.notebookMenu ? parts().Frame.pn_Notebook() : parts().Frame.pn_Images());
        // The button must be visible in the opened menu, or the click could not reach it.
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Open(), c.closes ? "---" : (c.notebookMenu ? "BN-" : "B-I"))
            << button->objectName().toStdString();
    }
    // No command, including those whose dialogs were closed, may report an error.
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kn::test
