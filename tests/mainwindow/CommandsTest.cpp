// The command table as the window builds it: every row gets its button and entry, and a program
// that withholds commands gets menus laid out from the others, with nothing of them left to run.
#include <QLayout>
#include <QMenu>
#include <algorithm>
#include <set>
#include <vector>

#include "mainwindow/Commands.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/mainwindow/HoverPointer.h"

namespace kn::test {
namespace {

QStringList MenuEntries(const TPanel* menu) {
    QStringList entries;
    for (int i = 0; i < menu->layout()->count(); ++i) {
        auto* button = qobject_cast<TSpeedButton*>(menu->layout()->itemAt(i)->widget());
        entries << (button ? button->text() : QStringLiteral("-"));
    }
    return entries;
}

QStringList PopupEntries(const QMenu* popup) {
    QStringList entries;
    for (const QAction* action : popup->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

class CommandsTest : public EditorFixture {};

// Each row is one command with its own handler, button and entry: a row copied without changing
// one of them would run or show another command.
TEST_F(CommandsTest, EveryRowHasItsOwnHandlerButtonAndEntry) {
    Start();
    const TCommands& commands = *form().Commands;
    std::vector<void (*)(TCommandTargets&)> handlers;
    std::set<QString> buttons;
    std::set<int> shortcuts;
    int entries = 0;
    for (const CommandRow& row : CommandTable()) {
        const QString name = QString::fromLatin1(row.button);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(std::count(handlers.begin(), handlers.end(), row.handler), 0);
        handlers.push_back(row.handler);
        EXPECT_TRUE(buttons.insert(name).second);
        TSpeedButton* button = commands.Button(row.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), name);
        EXPECT_EQ(form().findChild<TSpeedButton*>(name), button);
        EXPECT_TRUE(button->isEnabled() || row.enabledWhen);
        QAction* entry = commands.Entry(row.command);
        ASSERT_EQ(entry != nullptr, row.entry != nullptr);
        if (!entry)
            continue;
        ++entries;
        EXPECT_EQ(entry->objectName(), QString::fromLatin1(row.entry));
        EXPECT_TRUE(parts().Popup.PopupMenu1()->actions().contains(entry));
        if (row.shortcut) {
            EXPECT_TRUE(shortcuts.insert(row.shortcut).second) << "a key taken twice";
        }
    }
    EXPECT_EQ(entries, 13);
}

// The editor's two hover menus: their entries in order with the separators between groups, each
// with its glyph, and where they stand under their headers.
TEST_F(CommandsTest, TheEditorsHoverMenus) {
    Start();
    const FrameParts frame = parts().Frame;
    EXPECT_EQ(MenuEntries(frame.AlbumPanel()),
              QStringList({"Add Image(s)...", "-", "Open Notebook...", "Save Notebook...", "-",
                           "Create EXE...", "-", "Associate"}));
    EXPECT_EQ(MenuEntries(frame.ImagesPanel()),
              QStringList({"View Selected", "-", "Copy", "Paste", "-", "Rename Image...", "-",
                           "Save Image As...", "Save All Images...", "-", "Print Image...", "-",
                           "Remove Image", "Clear All"}));
    EXPECT_EQ(frame.AlbumPanel()->geometry(), QRect(20, 28, 131, 154));
    EXPECT_EQ(frame.ImagesPanel()->geometry(), QRect(151, 28, 129, 274));
    EXPECT_EQ(frame.MenuPanel()->width(), 260);
    for (const TPanel* menu : {frame.AlbumPanel(), frame.ImagesPanel()}) {
        for (const TSpeedButton* entry : menu->findChildren<TSpeedButton*>()) {
            EXPECT_EQ(entry->width(), menu->width() - 2) << entry->objectName().toStdString();
            EXPECT_FALSE(entry->Glyph().isNull()) << entry->objectName().toStdString();
        }
    }
}

// The title bar's buttons and the preview's button bar, left to right with their hints; the
// preview's groups stand 10 pixels apart, right of the zoom label.
TEST_F(CommandsTest, TheButtonRowsOfTheTitleAndThePreview) {
    Start();
    parts().Run(Command::ViewSelected);
    const auto row = [](const QWidget* bar) {
        QList<TSpeedButton*> buttons = bar->findChildren<TSpeedButton*>();
        std::sort(buttons.begin(), buttons.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        QStringList shown;
        for (const TSpeedButton* button : buttons)
            shown << QStringLiteral("%1@%2").arg(button->Hint()).arg(button->x());
        return shown;
    };
    const int right = parts().Frame.ToolsPanel()->width();
    EXPECT_EQ(row(parts().Frame.ToolsPanel()),
              QStringList({QStringLiteral("Help@%1").arg(right - 150),
                           QStringLiteral("About@%1").arg(right - 120),
                           QStringLiteral("Minimize@%1").arg(right - 90),
                           QStringLiteral("Maximize@%1").arg(right - 60),
                           QStringLiteral("Exit@%1").arg(right - 30)}));
    EXPECT_EQ(row(parts().Preview.pn_ButtonsZoom()),
              QStringList({"Fit Image@77", "Zoom In@115", "Original Size@143", "Zoom Out@171",
                           "Rotate Left@209", "Rotate Right@237"}));
}

// A window whose program withholds Paste, Rename and Remove: its Images menu and its pop-up menu
// close up around them (no separator left alone, the menu as much shorter as they took), their
// buttons and entries are hidden and disabled, and their keys do nothing.
TEST_F(CommandsTest, WithheldCommandsLeaveNoGapAndCannotRun) {
    TMainFormSetup setup;
    setup.withheld = CommandsOf({Command::Paste, Command::Rename, Command::Remove});
    TMainForm window(setup);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    window.PasteImage(image);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    const WindowParts parts(window);
    const FrameParts frame = parts.Frame;

    EXPECT_EQ(MenuEntries(frame.ImagesPanel()),
              QStringList({"View Selected", "-", "Copy", "-", "Save Image As...",
                           "Save All Images...", "-", "Print Image...", "-", "Clear All"}));
    EXPECT_EQ(frame.ImagesPanel()->geometry(), QRect(151, 28, 129, 274 - 3 * 28 - 4));
    EXPECT_EQ(MenuEntries(frame.AlbumPanel()).size(), 8) << "the Notebook menu as the editor's";
    EXPECT_EQ(frame.MenuPanel()->width(), 260) << "two menus under the title";
    EXPECT_EQ(PopupEntries(parts.Popup.PopupMenu1()),
              QStringList({"View Selected", "-", "Add Image(s)...", "-", "Open Notebook...",
                           "Save Notebook...", "-", "Create Exe...", "-", "Copy Image", "-",
                           "Save Image As...", "Save All Images...", "-", "Print Image...", "-",
                           "Clear All"}));

    for (Command withheld : {Command::Paste, Command::Rename, Command::Remove}) {
        TSpeedButton* button = window.Commands->Button(withheld);
        EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_FALSE(window.Commands->Entry(withheld)->isEnabled());
        button->click();
    }
    PointAt(frame.MenuPanel());
    PointAt(frame.pn_Images());
    ASSERT_EQ(OpenHoverPanels(frame), "B-I");
    TThumbView* strip = parts.Strip.ThumbView1();
    strip->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->hasFocus(); }, 1000));
    QTest::keyClick(window.windowHandle(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(window.Images->Count(), 1);
    EXPECT_TRUE(parts.Rename.pn_Rename()->isHidden());
    EXPECT_EQ(OpenHoverPanels(frame), "B-I") << "no command ran";

    // An offered key of the same menu still runs its command, which closes the menus first.
    QTest::keyClick(window.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(parts.Preview.ImageView1()->isVisible());
    EXPECT_EQ(OpenHoverPanels(frame), "---");
    EXPECT_TRUE(errors.errors.empty());
}

// Withholding every command of the Notebook menu is what gives a window its one menu: the Images
// menu right under the title, as wide as it.
TEST_F(CommandsTest, AWindowWithoutNotebookCommandsHasOneMenuUnderTheTitle) {
    TMainFormSetup setup;
    setup.withheld = CommandsOf({Command::AddImages, Command::OpenNotebook, Command::SaveNotebook,
                                 Command::CreateExe, Command::Associate});
    TMainForm window(setup);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WindowParts parts(window);
    const FrameParts frame = parts.Frame;
    EXPECT_EQ(frame.MenuPanel()->width(), kOneMenuTitleWidth);
    EXPECT_TRUE(MenuEntries(frame.AlbumPanel()).isEmpty());
    EXPECT_EQ(MenuEntries(frame.ImagesPanel()).size(), 14);
    EXPECT_EQ(frame.ImagesPanel()->geometry(), QRect(20, 0, kOneMenuTitleWidth, 274));
    PointAt(frame.MenuPanel());
    EXPECT_EQ(OpenHoverPanels(frame), "--I");
    EXPECT_EQ(frame.bt_Paste()->width(), kOneMenuTitleWidth - 2);
    EXPECT_TRUE(errors.errors.empty());
}

// The buttons are made before the controllers exist: until the table is given them, a command
// runs nothing and reports that it could not, and a command that the window's state enables
// stays disabled.
TEST_F(CommandsTest, NothingRunsBeforeTheCommandsAreConnected) {
    TCommands commands{CommandSet()};
    QWidget parent;
    TSpeedButton* zoomIn = commands.MakeButton(Command::ZoomIn, &parent);
    TSpeedButton* copy = commands.MakeButton(Command::Copy, &parent);
    commands.UpdateEnabled();
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(commands.Run(Command::Copy));
    EXPECT_EQ(errors.errors.size(), 1u);
}

}  // namespace
}  // namespace kn::test
