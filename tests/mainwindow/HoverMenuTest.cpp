#include <QTimer>

#include "tests/mainwindow/EditorFixture.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

class HoverMenuTest : public EditorFixture {
protected:
    // Which hover panels are open: buttons, notebook menu, images menu.
    std::string Open() {
        std::string open;
        open += form().ButtonsPanel->isVisible() ? 'B' : '-';
        open += form().AlbumPanel->isVisible() ? 'N' : '-';
        open += form().ImagesPanel->isVisible() ? 'I' : '-';
        return open;
    }
    void Point(QWidget* widget, QPoint at = QPoint()) {
        QTest::mouseMove(widget, at.isNull() ? widget->rect().center() : at);
    }
};

TEST_F(HoverMenuTest, MenusOpenSwapAndCloseAsThePointerMoves) {
    Start();
    QWidget* info = form().PanelFill9;
    struct Step {
        const char* what;
        QWidget* target;
        QPoint at;
        const char* open;
    } const steps[] = {
        {"info panel", info, {}, "---"},
        {"title text", form().MenuPanel, {}, "B--"},
        {"Notebook", form().pn_Notebook, {}, "BN-"},
        {"Images", form().pn_Images, {}, "B-I"},
        {"Notebook again", form().pn_Notebook, {}, "BN-"},
        {"a notebook command", form().bt_Open, {}, "BN-"},
        {"info panel", info, {}, "BN-"},
        {"status bar", form().pn_FileName, {}, "BN-"},
        {"strip", form().ThumbView1, {}, "---"},
        {"title text", form().MenuPanel, {}, "B--"},
        {"Images", form().pn_Images, {}, "B-I"},
        {"an image command", form().bt_Remove, {}, "B-I"},
        {"scroll column", form().PanelFill8, {}, "---"},
        {"title text", form().MenuPanel, {}, "B--"},
        // Back from the title text onto the bare title bar: Qt sends the title bar no enter.
        {"title bar beside the text", form().ToolsPanel, {320, 10}, "---"},
        {"title text", form().MenuPanel, {}, "B--"},
        {"Help button", form().bt_Help, {}, "B--"},
        {"title bar beside the buttons", form().ToolsPanel, {320, 10}, "---"},
    };
    for (const Step& step : steps) {
        Point(step.target, step.at);
        EXPECT_EQ(Open(), step.open) << step.what;
    }
}

TEST_F(HoverMenuTest, ThePreviewClosesTheMenus) {
    Start();
    form().bt_ViewImageClick();
    QTest::qWait(10);
    Point(form().MenuPanel);
    Point(form().pn_Images);
    ASSERT_EQ(Open(), "B-I");
    Point(form().ImageView1, QPoint(30, form().ImageView1->height() - 30));
    EXPECT_EQ(Open(), "---");
}

TEST_F(HoverMenuTest, MenuCommandsCloseTheMenusBeforeTheyRunExceptAssociate) {
    // Associate writes into the user's desktop folders: these ones are the test's own.
    ScopedUserHome home;
    Start();
    struct Case {
        TSpeedButton* TMainForm::*button;
        bool notebookMenu;
        bool closes;
    } const cases[] = {
        {&TMainForm::bt_AddImages, true, true},    {&TMainForm::bt_Open, true, true},
        {&TMainForm::bt_Save, true, true},         {&TMainForm::bt_CreateExe, true, true},
        {&TMainForm::bt_Associate, true, false},   {&TMainForm::bt_Copy, false, true},
        {&TMainForm::bt_Paste, false, true},       {&TMainForm::bt_Rename, false, true},
        {&TMainForm::bt_SaveImageAs, false, true}, {&TMainForm::bt_ExtractAllImages, false, true},
        {&TMainForm::bt_PrintImage, false, true},  {&TMainForm::bt_Remove, false, true},
        {&TMainForm::bt_RemoveAll, false, true},   {&TMainForm::bt_ViewImage, false, true},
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
        TSpeedButton* button = form().*(c.button);
        Point(form().MenuPanel);
        Point(c.notebookMenu ? form().pn_Notebook : form().pn_Images);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Open(), c.closes ? "---" : (c.notebookMenu ? "BN-" : "B-I"))
            << button->objectName().toStdString();
    }
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace kn::test
