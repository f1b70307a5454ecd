#pragma once

// The main window's commands: one table names each command with its work, the look of its
// button, the menus it stands in and the programs that offer it. The hover menus, the pop-up
// menu, the connections and the enabling are built from it; adding a command is one row here
// and the method of the controller that does its work.

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <array>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>

#include "mainwindow/CommandTargets.h"
#include "widgets/Glyphs.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

// In the order of the table's rows, which is also the order of the menus.
enum class Command {
    ViewSelected,
    AddImages,
    OpenNotebook,
    SaveNotebook,
    CreateExe,
    Associate,
    Copy,
    Paste,
    Rename,
    SaveImageAs,
    SaveAllImages,
    PrintImage,
    Remove,
    ClearAll,
    AcceptRename,
    CloseRename,
    Help,
    About,
    Minimize,
    Restore,
    Exit,
    FitImage,
    ZoomIn,
    OriginalSize,
    ZoomOut,
    RotateLeft,
    RotateRight,
    Collapse,
    ClearExif,
    SaveExif,
    ClearIptc,
    SaveIptc,
    ClearNotes,
    SaveNotes,
};
inline constexpr int kCommandCount = static_cast<int>(Command::SaveNotes) + 1;

using CommandSet = std::bitset<kCommandCount>;
CommandSet CommandsOf(std::initializer_list<Command> commands);

// The hover menu a command's button stands in.
enum class HoverMenu { None, Notebook, Images };
// The row of glyph buttons a command's button stands in.
enum class ToolRow { None, TitleBar, ZoomBar };

// How a command's button looks: an entry of a hover menu (caption and glyph), a glyph button
// whose caption is its hint, a command button of a tab page, or a plain caption button that its
// panel styles.
enum class ButtonLook { MenuEntry, Glyph, Tab, Plain };

// The programs that offer a command.
enum ProgramFlag : unsigned { kEditorProgram = 1u << 0, kViewerProgram = 1u << 1 };
inline constexpr unsigned kEveryProgram = kEditorProgram | kViewerProgram;

struct CommandRow {
    Command command;
    // The command's work: the method of the controller it belongs to, run on the controllers
    // the window hands the table.
    void (*handler)(TCommandTargets& targets);
    // The button: its object name, its caption (the hint of a glyph button), its look, and its
    // glyph drawn at glyphSize pixels (0: none from the table).
    const char* button;
    const char* caption;
    ButtonLook look = ButtonLook::Plain;
    Glyph glyph = Glyph::Images;
    int glyphSize = 0;
    // The hover menu or the row of buttons, and the pop-up menu entry (object name, caption,
    // key; no name: not in the pop-up menu). Neighbours of a menu from different groups have a
    // separator between them, neighbours of a row a gap.
    HoverMenu menu = HoverMenu::None;
    ToolRow tools = ToolRow::None;
    const char* entry = nullptr;
    const char* entryCaption = nullptr;
    int shortcut = 0;
    int group = 0;
    unsigned programs = kEveryProgram;
    // The command moves away from what the info panel shows (another image, another notebook,
    // the notebook written out): what was typed there is stored first.
    bool movesOn = false;
    // When the command may run besides being offered (none: always).
    bool (*enabledWhen)(const TCommandTargets& targets) = nullptr;
};

// The table, one row per command in the order of Command.
std::span<const CommandRow> CommandTable();
const CommandRow& RowOf(Command command);
// The commands a program does not offer, for its window's setup.
CommandSet CommandsWithheldBy(unsigned program);

// A window's commands: their buttons and pop-up entries as they are made, what the window's
// program withholds, the connections to their work and the enabling. A withheld command's
// button and entry are still made, so every command has them, but they never show, take no
// place and stay disabled. The buttons are made before the controllers that do the work, which
// the commands are given when they are connected.
class TCommands {
public:
    explicit TCommands(CommandSet withheld);

    bool Offered(Command command) const { return !withheld_.test(Index(command)); }
    // Whether any command of `menu` is offered.
    bool Offers(HoverMenu menu) const;

    // Makes the command's button as its row describes (`size`: a fixed size, when given).
    TSpeedButton* MakeButton(Command command, QWidget* parent, QSize size = QSize());
    // Makes the buttons of a hover menu in its panel's column, entries of `entrySize` with
    // separators between groups, the offered ones only laid out; returns the panel's height.
    int BuildHoverMenu(HoverMenu menu, TPanel* panel, QSize entrySize);
    // Makes the buttons of a row of glyph buttons, each of `size`, and lays the offered ones out
    // in `layout`, `gap` pixels between groups.
    void BuildToolRow(ToolRow tools, QWidget* parent, QBoxLayout* layout, QSize size, int gap);
    // Makes the pop-up menu of the offered commands with entries, owned by `owner`.
    QMenu* BuildPopupMenu(QWidget* owner);

    TSpeedButton* Button(Command command) const { return buttons_[Index(command)]; }
    QAction* Entry(Command command) const { return entries_[Index(command)]; }

    // Connects every button and entry to its command's work on `targets`, each run inside the
    // error guard. Until then a command has nothing to run on, and one enabled only by what the
    // window shows stays disabled.
    void Connect(const TCommandTargets& targets);
    // Runs the command's work inside the error guard, as its button does, a command that moves
    // on after `movingOn`. Returns false when it ended with an error, which the guard has
    // reported.
    bool Run(Command command);
    // Run before every command that moves on; an error it raises stops the command.
    void SetMovingOn(std::function<void()> movingOn) { movingOn_ = std::move(movingOn); }
    // Sets the enabled state of every button and entry: offered and, where the row says,
    // allowed by what the window shows now.
    void UpdateEnabled();
    // Gives the command's button and entry another caption and glyph.
    void Relabel(Command command, const QString& caption, const QPixmap& glyph);

private:
    static size_t Index(Command command) { return static_cast<size_t>(command); }

    const CommandSet withheld_;
    std::optional<TCommandTargets> targets_;
    std::function<void()> movingOn_;
    std::array<TSpeedButton*, kCommandCount> buttons_{};
    std::array<QAction*, kCommandCount> entries_{};
};

}  // namespace kn
