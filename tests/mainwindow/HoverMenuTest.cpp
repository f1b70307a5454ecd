#include <QTimer>

#include "tests/mainwindow/EditorFixture.h"
#include "tests/mainwindow/HoverPointer.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

class HoverMenuTest : public EditorFixture {
protected:
    std::string Open() { return OpenHoverPanels(*form().Frame); }
};

TEST_F(HoverMenuTest, MenusOpenSwapAndCloseAsThePointerMoves) {
    Start();
    QWidget* info = form().Selection->PanelFill9;
    struct Step {
        const char* what;
        QWidget* target;
        QPoint at;
        const char* open;
    } const steps[] = {
        {"info panel", info, {}, "---"},
        {"title text", form().Frame->MenuPanel, {}, "B--"},
        {"Notebook", form().Frame->pn_Notebook, {}, "BN-"},
        {"Images", form().Frame->pn_Images, {}, "B-I"},
        {"Notebook again", form().Frame->pn_Notebook, {}, "BN-"},
        {"a notebook command", form().Frame->bt_Open, {}, "BN-"},
        {"info panel", info, {}, "BN-"},
        {"status bar", form().Status->pn_FileName, {}, "BN-"},
        {"strip", form().Strip->ThumbView1, {}, "---"},
        {"title text", form().Frame->MenuPanel, {}, "B--"},
        {"Images", form().Frame->pn_Images, {}, "B-I"},
        {"an image command", form().Frame->bt_Remove, {}, "B-I"},
        {"scroll column", form().Strip->PanelFill8, {}, "---"},
        {"title text", form().Frame->MenuPanel, {}, "B--"},
        // Back from the title text onto the bare title bar: Qt sends the title bar no enter.
        {"title bar beside the text", form().Frame->ToolsPanel, {320, 10}, "---"},
        {"title text", form().Frame->MenuPanel, {}, "B--"},
        {"Help button", form().Frame->bt_Help, {}, "B--"},
        {"title bar beside the buttons", form().Frame->ToolsPanel, {320, 10}, "---"},
    };
    for (const Step& step : steps) {
        PointAt(step.target, step.at);
        EXPECT_EQ(Open(), step.open) << step.what;
    }
}

TEST_F(HoverMenuTest, ThePreviewClosesTheMenus) {
    Start();
    form().bt_ViewImageClick();
    QTest::qWait(10);
    PointAt(form().Frame->MenuPanel);
    PointAt(form().Frame->pn_Images);
    ASSERT_EQ(Open(), "B-I");
    PointAt(form().Preview->ImageView1, QPoint(30, form().Preview->ImageView1->height() - 30));
    EXPECT_EQ(Open(), "---");
}

TEST_F(HoverMenuTest, MenuCommandsCloseTheMenusBeforeTheyRunExceptAssociate) {
    // Associate writes into the user's desktop folders: these ones are the test's own.
    ScopedUserHome home;
    Start();
    struct Case {
        TSpeedButton* TFrameController::*button;
        bool notebookMenu;
        bool closes;
    } const cases[] = {
        {&TFrameController::bt_AddImages, true, true},
        {&TFrameController::bt_Open, true, true},
        {&TFrameController::bt_Save, true, true},
        {&TFrameController::bt_CreateExe, true, true},
        {&TFrameController::bt_Associate, true, false},
        {&TFrameController::bt_Copy, false, true},
        {&TFrameController::bt_Paste, false, true},
        {&TFrameController::bt_Rename, false, true},
        {&TFrameController::bt_SaveImageAs, false, true},
        {&TFrameController::bt_ExtractAllImages, false, true},
        {&TFrameController::bt_PrintImage, false, true},
        {&TFrameController::bt_Remove, false, true},
        {&TFrameController::bt_RemoveAll, false, true},
        {&TFrameController::bt_ViewImage, false, true},
    };
    // A command that goes on to show its dialog (Open Notebook asks even with an empty strip) is
    // answered with Esc, as a user who only wanted the menu closed would.
    QTimer cancelDialogs;
    QObject::connect(&cancelDialogs, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    cancelDialogs.start(20);
    for (const Case& c : cases) {
        TSpeedButton* button = (*form().Frame).*(c.button);
        PointAt(form().Frame->MenuPanel);
        PointAt(c.notebookMenu ? form().Frame->pn_Notebook : form().Frame->pn_Images);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Open(), c.closes ? "---" : (c.notebookMenu ? "BN-" : "B-I"))
            << button->objectName().toStdString();
    }
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kn::test
