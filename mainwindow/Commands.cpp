/*
 * A constant table with one row per Command, in the enum's order, gives each command its handler,
 * widget name, captions, look, glyph, hover menu or tool row, pop-up entry, shortcut, group, the
 * programs that offer it and whether it moves on first. TCommands builds widgets from that table:
 * the builders create buttons and actions, keep each one at its command's index, and hide withheld
 * ones rather than skipping them. Connect must come after the building, because it stores the
 * targets and wires every stored widget to Run. UpdateEnabled and Relabel later reach the same
 * stored widgets.
 */
#include "mainwindow/Commands.h"

#include <QLayout>
#include <tuple>

#include "mainwindow/ExeController.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/FrameController.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/ImageListController.h"
#include "mainwindow/ImageSavingController.h"
#include "mainwindow/MetadataEditingController.h"
#include "mainwindow/NotebookFilesController.h"
#include "mainwindow/NotesController.h"
#include "mainwindow/PreviewController.h"
#include "mainwindow/PrintingController.h"
#include "platform/base/ErrorGuard.h"

namespace kn {
namespace {

// Turns a modifier-plus-key combination into a plain int so it can sit in a constexpr row, for
// example Key(Qt::CTRL | Qt::Key_V).
constexpr int Key(QKeyCombination key) {
    return key.toCombined();
}

// The enabledWhen test of the three zoom-step rows. UpdateEnabled calls it only once targets have
// been stored.
bool ZoomStepsOffered(const TCommandTargets& targets) {
    return targets.preview.ZoomStepsOffered();
}

// The controller of `targets` that is a `Class`.
template <class Class>
Class& TargetOf(TCommandTargets& targets) {
    // std::tie makes a tuple of the ten references, and std::get<Class&> picks one by its type.
    // This compiles only because every member's type is different, so a handler whose class is not
    // one of these members is rejected when it is compiled.
    TCommandTargets& t = targets;
    return std::get<Class&>(std::tie(t.frame, t.imageList, t.notebookFiles, t.exe, t.preview,
                                     t.notes, t.metadataEditing, t.imageSaving, t.printing,
                                     t.help));
}

// Left undefined on purpose, so only the specialisation below can be used.
template <class Method>
struct ClassOfMethod;
// Matches only non-const member functions that take no arguments, so Work<&X::F> fails to compile
// for a const method or one with parameters.
template <class Result, class Class>
struct ClassOfMethod<Result (Class::*)()> {
    using Type = Class;
};

// A command whose work is `method`, run on the target of its class: one function for each
// method, so two rows that run the same work have the same handler.
template <auto method>
void Work(TCommandTargets& targets) {
    using Class = typename ClassOfMethod<decltype(method)>::Type;
    (TargetOf<Class>(targets).*method)();
}

using enum Command;
// Short names that keep the rows of the table readable; they are used only inside the table.
constexpr ButtonLook kEntry = ButtonLook::MenuEntry, kGlyph = ButtonLook::Glyph,
                     kTab = ButtonLook::Tab;
constexpr HoverMenu kNotebookMenu = HoverMenu::Notebook, kImagesMenu = HoverMenu::Images;
constexpr ToolRow kTitleBar = ToolRow::TitleBar, kZoomBar = ToolRow::ZoomBar;

// clang-format off
constexpr CommandRow kCommands[] = {
    // The commands of the hover menus and the pop-up menu, in the menus' order.
    {.command = ViewSelected, .handler = Work<&TPreviewController::ToggleView>,
     .button = "bt_ViewImage", .caption = "View Selected", .look = kEntry,
     .glyph = Glyph::ViewSelected, .glyphSize = 16, .menu = kImagesMenu, .entry = "ViewSelected1",
     .entryCaption = "View Selected", .shortcut = Key(Qt::CTRL | Qt::Key_V), .group = 1},
    {.command = AddImages, .handler = Work<&TImageListController::AddImagesFromDialog>,
     .button = "bt_AddImages", .caption = "Add Image(s)...", .look = kEntry,
     .glyph = Glyph::AddImages, .glyphSize = 16, .menu = kNotebookMenu, .entry = "AddImages1",
     .entryCaption = "Add Image(s)...", .shortcut = Key(Qt::CTRL | Qt::Key_A), .group = 2,
     .programs = kEditorProgram, .movesOn = true},
    {.command = OpenNotebook, .handler = Work<&TNotebookFilesController::OpenClick>,
     .button = "bt_Open", .caption = "Open Notebook...", .look = kEntry, .glyph = Glyph::Open,
     .glyphSize = 16, .menu = kNotebookMenu, .entry = "OpenNotebook1",
     .entryCaption = "Open Notebook...", .shortcut = Key(Qt::CTRL | Qt::Key_O), .group = 3,
     .programs = kEditorProgram, .movesOn = true},
    {.command = SaveNotebook, .handler = Work<&TNotebookFilesController::SaveClick>,
     .button = "bt_Save", .caption = "Save Notebook...", .look = kEntry, .glyph = Glyph::Save,
     .glyphSize = 16, .menu = kNotebookMenu, .entry = "SaveNotebook1",
     .entryCaption = "Save Notebook...", .shortcut = Key(Qt::CTRL | Qt::Key_S), .group = 3,
     .programs = kEditorProgram, .movesOn = true},
    {.command = CreateExe, .handler = Work<&TExeController::CreateExeClick>,
     .button = "bt_CreateExe", .caption = "Create EXE...", .look = kEntry,
     .glyph = Glyph::CreateExe, .glyphSize = 16, .menu = kNotebookMenu, .entry = "CreateExe1",
     .entryCaption = "Create Exe...", .shortcut = Key(Qt::CTRL | Qt::Key_E), .group = 4,
     .programs = kEditorProgram, .movesOn = true},
    {.command = Associate, .handler = Work<&THelpController::Associate>, .button = "bt_Associate",
     .caption = "Associate", .look = kEntry, .glyph = Glyph::Associate, .glyphSize = 16,
     .menu = kNotebookMenu, .group = 5, .programs = kEditorProgram},
    {.command = Copy, .handler = Work<&TImageListController::Copy>, .button = "bt_Copy",
     .caption = "Copy", .look = kEntry, .glyph = Glyph::Copy, .glyphSize = 16, .menu = kImagesMenu,
     .entry = "CopyImage1", .entryCaption = "Copy Image", .shortcut = Key(Qt::CTRL | Qt::Key_C),
     .group = 6},
    // Ctrl+V belongs to View Selected, the first entry that carries it: this entry shows the key
    // but does not register it, so the key never becomes ambiguous.
    {.command = Paste, .handler = Work<&TImageListController::PasteFromClipboard>,
     .button = "bt_Paste", .caption = "Paste", .look = kEntry, .glyph = Glyph::Paste,
     .glyphSize = 16, .menu = kImagesMenu, .entry = "PasteImage1",
     .entryCaption = "Paste Image\tCtrl+V", .group = 6, .programs = kEditorProgram,
     .movesOn = true},
    {.command = Rename, .handler = Work<&TImageListController::OpenRenamePanel>,
     .button = "bt_Rename", .caption = "Rename Image...", .look = kEntry, .glyph = Glyph::Rename,
     .glyphSize = 16, .menu = kImagesMenu, .entry = "RenameImage1",
     .entryCaption = "Rename Image...", .shortcut = Key(Qt::CTRL | Qt::Key_R), .group = 7,
     .programs = kEditorProgram},
    {.command = SaveImageAs, .handler = Work<&TImageSavingController::SaveImageAs>,
     .button = "bt_SaveImageAs", .caption = "Save Image As...", .look = kEntry,
     .glyph = Glyph::SaveImage, .glyphSize = 16, .menu = kImagesMenu, .entry = "SaveImageAs1",
     .entryCaption = "Save Image As...", .shortcut = Key(Qt::CTRL | Qt::Key_I), .group = 8},
    {.command = SaveAllImages, .handler = Work<&TImageSavingController::SaveAllImages>,
     .button = "bt_ExtractAllImages", .caption = "Save All Images...", .look = kEntry,
     .glyph = Glyph::SaveAll, .glyphSize = 16, .menu = kImagesMenu, .entry = "SaveAllImages1",
     .entryCaption = "Save All Images...", .shortcut = Key(Qt::CTRL | Qt::Key_X), .group = 8},
    {.command = PrintImage, .handler = Work<&TPrintingController::PrintImage>,
     .button = "bt_PrintImage", .caption = "Print Image...", .look = kEntry, .glyph = Glyph::Print,
     .glyphSize = 16, .menu = kImagesMenu, .entry = "PrintImage1", .entryCaption = "Print Image...",
     .shortcut = Key(Qt::CTRL | Qt::Key_P), .group = 9},
    {.command = Remove, .handler = Work<&TImageListController::Remove>, .button = "bt_Remove",
     .caption = "Remove Image", .look = kEntry, .glyph = Glyph::Remove, .glyphSize = 16,
     .menu = kImagesMenu, .entry = "RemoveImage1", .entryCaption = "Remove Image",
     .shortcut = Key(Qt::CTRL | Qt::Key_Delete), .group = 10, .programs = kEditorProgram,
     .movesOn = true},
    {.command = ClearAll, .handler = Work<&TImageListController::RemoveAll>,
     .button = "bt_RemoveAll", .caption = "Clear All", .look = kEntry, .glyph = Glyph::RemoveAll,
     .glyphSize = 16, .menu = kImagesMenu, .entry = "ClearAll1", .entryCaption = "Clear All",
     .shortcut = Key(Qt::SHIFT | Qt::Key_Delete), .group = 10, .programs = kEditorProgram,
     .movesOn = true},

    // The rename panel.
    {.command = AcceptRename, .handler = Work<&TImageListController::AcceptRename>,
     .button = "bt_AcceptRename", .caption = "Accept", .programs = kEditorProgram},
    {.command = CloseRename, .handler = Work<&TImageListController::CloseRenamePanel>,
     .button = "bt_CloseRename", .caption = "X", .programs = kEditorProgram},

    // The title bar.
    {.command = Help, .handler = Work<&THelpController::Help>, .button = "bt_Help",
     .caption = "Help", .look = kGlyph, .glyph = Glyph::Help, .glyphSize = 18, .tools = kTitleBar,
     .programs = kEditorProgram},
    {.command = About, .handler = Work<&THelpController::About>, .button = "bt_About",
     .caption = "About", .look = kGlyph, .glyph = Glyph::About, .glyphSize = 20,
     .tools = kTitleBar},
    {.command = Minimize, .handler = Work<&TFrameController::MinimizeClick>,
     .button = "bt_Minimize", .caption = "Minimize", .look = kGlyph, .glyph = Glyph::Minimize,
     .glyphSize = 20, .tools = kTitleBar},
    {.command = Restore, .handler = Work<&TFrameController::RestoreClick>, .button = "bt_Restore",
     .caption = "Maximize", .look = kGlyph, .glyph = Glyph::Maximize, .glyphSize = 24,
     .tools = kTitleBar},
    {.command = Exit, .handler = Work<&TFrameController::ExitClick>, .button = "bt_Exit",
     .caption = "Exit", .look = kGlyph, .glyph = Glyph::Exit, .glyphSize = 20, .tools = kTitleBar},

    // The preview's button bar: the zoom steps only while the image is not fitted.
    {.command = FitImage, .handler = Work<&TPreviewController::FitClick>, .button = "bt_FitImage",
     .caption = "Fit Image", .look = kGlyph, .glyph = Glyph::FitImage, .glyphSize = 18,
     .tools = kZoomBar, .group = 1},
    {.command = ZoomIn, .handler = Work<&TPreviewController::ZoomInClick>, .button = "bt_ZoomIn",
     .caption = "Zoom In", .look = kGlyph, .glyph = Glyph::ZoomIn, .glyphSize = 18,
     .tools = kZoomBar, .group = 2, .enabledWhen = ZoomStepsOffered},
    {.command = OriginalSize, .handler = Work<&TPreviewController::OriginalSizeClick>,
     .button = "bt_OriginalSize", .caption = "Original Size", .look = kGlyph,
     .glyph = Glyph::OriginalSize, .glyphSize = 18, .tools = kZoomBar, .group = 2,
     .enabledWhen = ZoomStepsOffered},
    {.command = ZoomOut, .handler = Work<&TPreviewController::ZoomOutClick>, .button = "bt_ZoomOut",
     .caption = "Zoom Out", .look = kGlyph, .glyph = Glyph::ZoomOut, .glyphSize = 18,
     .tools = kZoomBar, .group = 2, .enabledWhen = ZoomStepsOffered},
    {.command = RotateLeft, .handler = Work<&TPreviewController::RotateLeftClick>,
     .button = "bt_RotateLeft", .caption = "Rotate Left", .look = kGlyph,
     .glyph = Glyph::RotateLeft, .glyphSize = 18, .tools = kZoomBar, .group = 3},
    {.command = RotateRight, .handler = Work<&TPreviewController::RotateRightClick>,
     .button = "bt_RotateRight", .caption = "Rotate Right", .look = kGlyph,
     .glyph = Glyph::RotateRight, .glyphSize = 18, .tools = kZoomBar, .group = 3},

    // The info panel: its collapse button (its glyph follows the panel) and the tab pages'.
    {.command = Collapse, .handler = Work<&TFrameController::CollapseClick>,
     .button = "bt_Collapse", .caption = "Close Info Panel", .look = kGlyph},
    {.command = ClearExif, .handler = Work<&TMetadataEditingController::ClearExif>,
     .button = "bt_ClearExif", .caption = "Clear Exif", .look = kTab},
    {.command = SaveExif, .handler = Work<&TMetadataEditingController::SaveExifChanges>,
     .button = "bt_AssignExif", .caption = "Save Changes", .look = kTab},
    {.command = ClearIptc, .handler = Work<&TMetadataEditingController::ClearIptc>,
     .button = "bt_ClearIPTC", .caption = "Clear IPTC", .look = kTab},
    {.command = SaveIptc, .handler = Work<&TMetadataEditingController::SaveIptcChanges>,
     .button = "SpeedButton14", .caption = "Save Changes", .look = kTab},
    {.command = ClearNotes, .handler = Work<&TNotesController::ClearNote>,
     .button = "bt_ClearNotes", .caption = "Clear Notes", .look = kTab, .programs = kEditorProgram},
    {.command = SaveNotes, .handler = Work<&TNotesController::SaveNote>, .button = "SpeedButton15",
     .caption = "Save Changes", .look = kTab, .programs = kEditorProgram},
};
// clang-format on

constexpr bool RowsFollowTheCommands() {
    // RowOf indexes kCommands by the enum value, so the table needs exactly one row per command,
    // each at its own index, and none without a handler. For example, Copy is the seventh row, so
    // Command::Copy must equal 6.
    if (std::size(kCommands) != static_cast<size_t>(kCommandCount))
        return false;
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        if (static_cast<size_t>(kCommands[i].command) != i || !kCommands[i].handler)
            return false;
    }
    return true;
}
// Checked at compile time, so adding a command without a row, or adding rows in the wrong order,
// stops the build.
static_assert(RowsFollowTheCommands(), "one row per command, in the order of Command");

// A row whose glyphSize is not positive gets an empty pixmap, and MakeGlyph is never asked for it.
QPixmap GlyphOf(const CommandRow& row) {
    return row.glyphSize > 0 ? MakeGlyph(row.glyph, row.glyphSize, kGlyphColor) : QPixmap();
}

}  // namespace

// Sets one bit per command index. A command listed twice sets the same bit, and an empty list
// gives an empty set.
CommandSet CommandsOf(std::initializer_list<Command> commands) {
    CommandSet set;
    for (Command command : commands)
        set.set(static_cast<size_t>(command));
    return set;
}

std::span<const CommandRow> CommandTable() {
    return kCommands;
}

const CommandRow& RowOf(Command command) {
    return kCommands[static_cast<size_t>(command)];
}

// row.programs is a bit mask. A command is withheld when its mask shares no bit with `program`, so
// a row marked kEditorProgram is withheld from a program whose mask lacks that bit.
CommandSet CommandsWithheldBy(unsigned program) {
    CommandSet withheld;
    for (const CommandRow& row : kCommands) {
        if (!(row.programs & program))
            withheld.set(static_cast<size_t>(row.command));
    }
    return withheld;
}

// withheld_ is fixed for the object's life. Every builder and UpdateEnabled checks Offered against
// it for each row.
TCommands::TCommands(CommandSet withheld) : withheld_(withheld) {}

// True when at least one row placed in `menu` is offered, and false for a menu whose rows are all
// withheld.
bool TCommands::Offers(HoverMenu menu) const {
    for (const CommandRow& row : kCommands) {
        if (row.menu == menu && Offered(row.command))
            return true;
    }
    return false;
}

// The row's look chooses how the widget is made. Only the Plain look leaves the size alone when it
// is invalid. A withheld command still gets its button, only hidden, so the widget exists for
// layout lookups and for the later loops. Making the same command twice replaces the stored
// pointer.
TSpeedButton* TCommands::MakeButton(Command command, QWidget* parent, QSize size) {
    const CommandRow& row = RowOf(command);
    const QString caption = QString::fromUtf8(row.caption);
    TSpeedButton* button = nullptr;
    switch (row.look) {
        case ButtonLook::MenuEntry:
            button = CaptionButton(parent, row.button, caption, size);
            button->SetGlyph(GlyphOf(row));
            button->SetCaptionLayout(Qt::AlignLeft, 3);
            break;
        case ButtonLook::Glyph:
            button = kn::Button(parent, row.button, size, caption, GlyphOf(row));
            break;
        case ButtonLook::Tab:
            button = TabButton(parent, row.button, caption);
            break;
        case ButtonLook::Plain:
            button = new TSpeedButton(parent, QString::fromLatin1(row.button));
            button->setText(caption);
            if (size.isValid())
                button->setFixedSize(size);
            break;
    }
    if (!Offered(command))
        button->hide();
    buttons_[Index(command)] = button;
    return button;
}

// The panel's layout is cast to a vertical box without a check, so the panel must already have
// one. The returned height is the margins, plus one entry height per offered row, plus a
// separator's minimum height at each change of group. For the Images menu with everything offered,
// that is nine entries in groups 1, 6, 6, 7, 8, 8, 9, 10, 10, which gives margins + 9 × entry
// height + 5 separators.
int TCommands::BuildHoverMenu(HoverMenu menu, TPanel* panel, QSize entrySize) {
    auto* column = static_cast<QVBoxLayout*>(panel->layout());
    const QMargins margins = column->contentsMargins();
    int height = margins.top() + margins.bottom();
    int lastGroup = -1;
    for (const CommandRow& row : kCommands) {
        if (row.menu != menu)
            continue;
        // Made before the Offered test, so a withheld entry exists but stays hidden and out of the
        // layout.
        TSpeedButton* button = MakeButton(row.command, panel, entrySize);
        if (!Offered(row.command))
            continue;
        // lastGroup follows only the rows that were laid out. A withheld row therefore neither
        // adds a separator nor splits two groups twice, and no separator comes before the first
        // entry.
        if (lastGroup >= 0 && row.group != lastGroup) {
            TPanel* separator = Separator(panel);
            column->addWidget(separator);
            height += separator->minimumHeight();
        }
        column->addWidget(button);
        height += entrySize.height();
        lastGroup = row.group;
    }
    return height;
}

// Works like BuildHoverMenu but puts `gap` of spacing where the group changes and returns nothing.
// The zoom bar, for example, gets one gap after Fit Image and one before Rotate Left.
void TCommands::BuildToolRow(ToolRow tools, QWidget* parent, QBoxLayout* layout, QSize size,
                             int gap) {
    int lastGroup = -1;
    for (const CommandRow& row : kCommands) {
        if (row.tools != tools)
            continue;
        TSpeedButton* button = MakeButton(row.command, parent, size);
        if (!Offered(row.command))
            continue;
        if (lastGroup >= 0 && row.group != lastGroup)
            layout->addSpacing(gap);
        layout->addWidget(button);
        lastGroup = row.group;
    }
}

// Only rows that name an entry get an action. Each action is parented to `owner`, not to the menu,
// and is stored even when withheld, so Connect and UpdateEnabled can reach it. A withheld entry is
// made invisible and adds no separator.
QMenu* TCommands::BuildPopupMenu(QWidget* owner) {
    auto* popup = new QMenu(owner);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    int lastGroup = -1;
    for (const CommandRow& row : kCommands) {
        if (!row.entry)
            continue;
        auto* entry = new QAction(QIcon(GlyphOf(row)), QString::fromUtf8(row.entryCaption), owner);
        entry->setObjectName(QString::fromLatin1(row.entry));
        entry->setShortcut(QKeySequence(row.shortcut));
        entry->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        entries_[Index(row.command)] = entry;
        if (!Offered(row.command)) {
            entry->setVisible(false);
            continue;
        }
        if (lastGroup >= 0 && row.group != lastGroup)
            popup->addSeparator();
        popup->addAction(entry);
        lastGroup = row.group;
    }
    return popup;
}

// Stores the targets, then wires every button and entry made so far to Run. Widgets made after
// this call are not wired, and a second call would connect each one again. Each connection uses
// the widget itself as its context, so the connection ends when the widget is destroyed.
void TCommands::Connect(const TCommandTargets& targets) {
    targets_.emplace(targets);
    for (const CommandRow& row : kCommands) {
        const Command command = row.command;
        auto run = [this, command] { Run(command); };
        if (TSpeedButton* button = Button(command))
            QObject::connect(button, &QAbstractButton::clicked, button, run);
        if (QAction* entry = Entry(command))
            QObject::connect(entry, &QAction::triggered, entry, run);
    }
}

// Returns what RunGuarded returns for the work. For a row marked movesOn, the movingOn_ callback
// runs first when one is set, and then the handler runs on the stored targets.
bool TCommands::Run(Command command) {
    // Before the commands are connected there is nothing to run them on: that is an error.
    return RunGuarded([&] {
        const CommandRow& row = RowOf(command);
        if (row.movesOn && movingOn_)
            movingOn_();
        row.handler(targets_.value());
    });
}

// A command is enabled only when it is offered and its enabledWhen test, if it has one, passes on
// stored targets. Before Connect, the zoom steps are therefore disabled, while Fit Image, which
// has no test, follows Offered alone. Only widgets that were made are updated.
void TCommands::UpdateEnabled() {
    for (const CommandRow& row : kCommands) {
        const bool enabled =
            Offered(row.command) && (!row.enabledWhen || (targets_ && row.enabledWhen(*targets_)));
        if (TSpeedButton* button = Button(row.command))
            button->setEnabled(enabled);
        if (QAction* entry = Entry(row.command))
            entry->setEnabled(enabled);
    }
}

// Sets the same caption and glyph on the command's button and its entry. The entry's own caption
// from the table is replaced, and a command with neither widget is left alone.
void TCommands::Relabel(Command command, const QString& caption, const QPixmap& glyph) {
    if (TSpeedButton* button = Button(command)) {
        button->setText(caption);
        button->SetGlyph(glyph);
    }
    if (QAction* entry = Entry(command)) {
        entry->setText(caption);
        entry->setIcon(QIcon(glyph));
    }
}

}  // namespace kn
