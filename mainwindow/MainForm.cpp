#include "mainwindow/MainForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "mainwindow/FormParts.h"
#include "platform/base/ErrorGuard.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/TerminationSignal.h"

namespace kn {

TMainForm::TMainForm(TMainFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      Frame(std::make_unique<TFrameController>(*this)),
      Strip(std::make_unique<TStripController>(
          SelectedImage, TStripWindow{[this](int index) { ThumbView1ImageSelect(index); },
                                      [this](int from, int to) { return Images->Move(from, to); },
                                      [this] { NumberFrames(); }})),
      MetadataEditing(std::make_unique<TMetadataEditingController>(*this)),
      Selection(std::make_unique<TSelectionController>(*this)),
      ImageList(std::make_unique<TImageListController>(*this)),
      HelpCommands(std::make_unique<THelpController>(Dialogs)),
      setup_(std::move(setup)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelvo Notebook"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, FormColor());
    setPalette(colours);
    setContentsMargins(1, 1, 1, 1);
    QFont standard(QStringLiteral("Sans Serif"));
    standard.setPixelSize(11);
    setFont(standard);
    setMinimumSize(760, 495);
    resize(std::max(752, 760), std::max(461, 495));

    ImageList1 = {MakeGlyph(Glyph::Maximize, 24, kGlyphColor),
                  MakeGlyph(Glyph::Restore, 24, kGlyphColor)};
    ImageList2 = {MakeGlyph(Glyph::PanelClose, 16, kGlyphColor),
                  MakeGlyph(Glyph::PanelShow, 16, kGlyphColor)};
    for (Glyph glyph :
         {Glyph::Images, Glyph::ViewThumbnails, Glyph::ViewSelected, Glyph::AddImages, Glyph::Open,
          Glyph::Save, Glyph::CreateExe, Glyph::Copy, Glyph::Paste, Glyph::Rename, Glyph::SaveImage,
          Glyph::SaveAll, Glyph::Print, Glyph::Remove, Glyph::RemoveAll, Glyph::Associate})
        ImageList3.push_back(MakeGlyph(glyph, 16, kGlyphColor));

    // The controls are made in the order of the window's design, which is their stacking and
    // focus order.
    Frame->BuildTitleBar();
    Frame->BuildResizePanel();
    BuildLeftArea();
    Images = std::make_unique<TImageStore>(Notebook, *Strip->ThumbView1, *Strip->ThumbView2);
    Notes = std::make_unique<TNotesController>(*Images, SelectedImage);
    Selection->Build(Frame->ResizePanel);
    Status = std::make_unique<TStatusBar>(Frame->ResizePanel);
    MakeCommandControllers();
    Frame->BuildHoverMenus();
    BuildPopupMenu();
    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    StartTimer->setInterval(1000);
    Strip->BuildTimers(this);
    LayOut();

    Frame->WatchWindow();
    ConnectCommands();
    Strip->Connect();
    Preview->Connect();
    // The zoom buttons stay centred in their bar as it resizes.
    Preview->pn_SelectZoom->installEventFilter(this);
    Selection->Connect();
    Notes->Connect();
    UpdateActions();
    if (setup_.configure)
        setup_.configure(*this);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildLeftArea() {
    WorkArea = new QWidget(Frame->ResizePanel);
    WorkArea->setObjectName(QStringLiteral("WorkArea"));
    auto* area = Column(WorkArea);
    Strip->Build(WorkArea);
    Preview = std::make_unique<TPreviewController>(
        *Strip->pn_Thumbnails, Notebook, SelectedImage,
        TPreviewWindow{[this] { CloseHoverMenus(); }, [this] { UpdateActions(); },
                       [this](const QString& caption, int glyph) {
                           const QPixmap& shown = ImageList3[static_cast<size_t>(glyph)];
                           Frame->bt_ViewImage->setText(caption);
                           Frame->bt_ViewImage->SetGlyph(shown);
                           ViewSelected1->setText(caption);
                           ViewSelected1->setIcon(QIcon(shown));
                       }});
    Preview->Build(WorkArea);
    ImageList->BuildRenamePanel(WorkArea);
    area->addWidget(Strip->pn_Thumbnails, 1);
    area->addWidget(Preview->pn_ImageView, 1);
    area->addWidget(ImageList->pn_Rename);
    Frame->BuildCollapsePanel(Frame->ResizePanel);
}

void TMainForm::MakeCommandControllers() {
    auto closeHoverMenus = [this] { CloseHoverMenus(); };
    NotebookFiles = std::make_unique<TNotebookFilesController>(
        *Images, ImageCache, *Strip->ThumbView1, *Status, Dialogs, setup_.asksToSaveChanges,
        TNotebookFilesWindow{
            closeHoverMenus, [this](const std::string& path) { OpenNotebook(path); },
            [this] { ImageList->ClearAll(); }, [this](int index) { ThumbView1ImageSelect(index); },
            [this] { Strip->Bookkeeping(); }});
    Exe = std::make_unique<TExeController>(
        *Images, *Status, Dialogs, [this] { return CurrentNotebookContent(); }, closeHoverMenus);
    ImageSaving = std::make_unique<TImageSavingController>(*Images, *Preview->ImageView1, Dialogs,
                                                           closeHoverMenus);
    Printing =
        std::make_unique<TPrintingController>(*Preview->ImageView1, Dialogs, closeHoverMenus);
}

void TMainForm::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [&](const char* name, const QString& caption, int image,
                     const QKeySequence& shortcut) {
        auto* action = new QAction(QIcon(ImageList3[static_cast<size_t>(image)]), caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu1->addAction(action);
        return action;
    };
    ViewSelected1 = entry("ViewSelected1", "View Selected", 2, QKeySequence(Qt::CTRL | Qt::Key_V));
    PopupMenu1->addSeparator();
    AddImages1 = entry("AddImages1", "Add Image(s)...", 3, QKeySequence(Qt::CTRL | Qt::Key_A));
    PopupMenu1->addSeparator();
    OpenNotebook1 =
        entry("OpenNotebook1", "Open Notebook...", 4, QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveNotebook1 =
        entry("SaveNotebook1", "Save Notebook...", 5, QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    CreateExe1 = entry("CreateExe1", "Create Exe...", 6, QKeySequence(Qt::CTRL | Qt::Key_E));
    PopupMenu1->addSeparator();
    CopyImage1 = entry("CopyImage1", "Copy Image", 7, QKeySequence(Qt::CTRL | Qt::Key_C));
    // Ctrl+V belongs to "View Selected", the first entry that carries it: this entry shows the
    // key but does not register it, so the key never becomes ambiguous.
    PasteImage1 = entry("PasteImage1", "Paste Image\tCtrl+V", 8, QKeySequence());
    PopupMenu1->addSeparator();
    RenameImage1 = entry("RenameImage1", "Rename Image...", 9, QKeySequence(Qt::CTRL | Qt::Key_R));
    PopupMenu1->addSeparator();
    SaveImageAs1 =
        entry("SaveImageAs1", "Save Image As...", 10, QKeySequence(Qt::CTRL | Qt::Key_I));
    SaveAllImages1 =
        entry("SaveAllImages1", "Save All Images...", 11, QKeySequence(Qt::CTRL | Qt::Key_X));
    PopupMenu1->addSeparator();
    PrintImage1 = entry("PrintImage1", "Print Image...", 12, QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    RemoveImage1 =
        entry("RemoveImage1", "Remove Image", 13, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ClearAll1 = entry("ClearAll1", "Clear All", 14, QKeySequence(Qt::SHIFT | Qt::Key_Delete));

    // The menu and its shortcuts belong to the strip and preview panels and their children only.
    for (TPanel* panel : {Strip->pn_Thumbnails, Preview->pn_ImageView}) {
        panel->addActions(PopupMenu1->actions());
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint& at) { PopupMenu1->popup(panel->mapToGlobal(at)); });
    }
}

void TMainForm::LayOut() {
    TPanel* tools = Frame->ToolsPanel;
    TPanel* below = Frame->ResizePanel;
    // The form colour is the window's frame only; the controls keep the desktop's palette.
    for (QWidget* part : {static_cast<QWidget*>(tools), static_cast<QWidget*>(below)})
        part->setPalette(QApplication::palette());

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(1, 1, 1, 1);
    window->setSpacing(0);
    window->addWidget(tools);
    window->addWidget(below, 1);

    auto* column = new QVBoxLayout(below);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(WorkArea, 1);
    body->addWidget(Frame->CollapsePanel);
    body->addWidget(Selection->PanelFill9);
    column->addLayout(body, 1);
    auto* status = new QHBoxLayout;
    status->setSpacing(0);
    // The status bar leaves the sizing grip free at its right end.
    status->setContentsMargins(0, 0, 22, 0);
    status->addWidget(Status->pn_NameNotebook, 1);
    status->addWidget(Status->pn_NumImage);
    status->addWidget(Status->pn_FileName, 1);
    status->addWidget(Status->pn_ImageSize);
    for (TPanel* panel :
         {Status->pn_NameNotebook, Status->pn_NumImage, Status->pn_FileName, Status->pn_ImageSize})
        panel->setFixedHeight(18);
    column->addLayout(status);
}

void TMainForm::ConnectCommands() {
    struct Command {
        void (TMainForm::*handler)();
        QAbstractButton* button;
        QAction* entry;
    };
    const TFrameController& f = *Frame;
    const TPreviewController& p = *Preview;
    const TMetadataEditingController& m = *MetadataEditing;
    const Command commands[] = {
        {&TMainForm::bt_AddImagesClick, f.bt_AddImages, AddImages1},
        {&TMainForm::bt_OpenClick, f.bt_Open, OpenNotebook1},
        {&TMainForm::bt_SaveClick, f.bt_Save, SaveNotebook1},
        {&TMainForm::bt_CreateExeClick, f.bt_CreateExe, CreateExe1},
        {&TMainForm::bt_AssociateClick, f.bt_Associate, nullptr},
        {&TMainForm::bt_ViewImageClick, f.bt_ViewImage, ViewSelected1},
        {&TMainForm::bt_CopyClick, f.bt_Copy, CopyImage1},
        {&TMainForm::bt_PasteClick, f.bt_Paste, PasteImage1},
        {&TMainForm::bt_RenameClick, f.bt_Rename, RenameImage1},
        {&TMainForm::bt_AcceptRenameClick, ImageList->bt_AcceptRename, nullptr},
        {&TMainForm::bt_CloseRenameClick, ImageList->bt_CloseRename, nullptr},
        {&TMainForm::bt_SaveImageAsClick, f.bt_SaveImageAs, SaveImageAs1},
        {&TMainForm::bt_ExtractAllImagesClick, f.bt_ExtractAllImages, SaveAllImages1},
        {&TMainForm::bt_PrintImageClick, f.bt_PrintImage, PrintImage1},
        {&TMainForm::bt_RemoveClick, f.bt_Remove, RemoveImage1},
        {&TMainForm::bt_RemoveAllClick, f.bt_RemoveAll, ClearAll1},
        {&TMainForm::bt_HelpClick, f.bt_Help, nullptr},
        {&TMainForm::bt_AboutClick, f.bt_About, nullptr},
        {&TMainForm::bt_MinimizeClick, f.bt_Minimize, nullptr},
        {&TMainForm::bt_RestoreClick, f.bt_Restore, nullptr},
        {&TMainForm::bt_ExitClick, f.bt_Exit, nullptr},
        {&TMainForm::bt_FitImageClick, p.bt_FitImage, nullptr},
        {&TMainForm::bt_ZoomInClick, p.bt_ZoomIn, nullptr},
        {&TMainForm::bt_ZoomOutClick, p.bt_ZoomOut, nullptr},
        {&TMainForm::bt_OriginalSizeClick, p.bt_OriginalSize, nullptr},
        {&TMainForm::bt_RotateLeftClick, p.bt_RotateLeft, nullptr},
        {&TMainForm::bt_RotateRightClick, p.bt_RotateRight, nullptr},
        {&TMainForm::bt_CollapseClick, f.bt_Collapse, nullptr},
        {&TMainForm::bt_ClearExifClick, m.bt_ClearExif, nullptr},
        {&TMainForm::bt_AssignExifClick, m.bt_AssignExif, nullptr},
        {&TMainForm::bt_ClearIPTCClick, m.bt_ClearIPTC, nullptr},
        {&TMainForm::SpeedButton14Click, m.SpeedButton14, nullptr},
        {&TMainForm::bt_ClearNotesClick, Notes->bt_ClearNotes, nullptr},
        {&TMainForm::SpeedButton15Click, Notes->SpeedButton15, nullptr},
    };
    // Every command runs inside the error guard.
    for (const Command& command : commands) {
        auto run = [this, handler = command.handler] { RunGuarded([&] { (this->*handler)(); }); };
        connect(command.button, &QAbstractButton::clicked, this, run);
        if (command.entry)
            connect(command.entry, &QAction::triggered, this, run);
    }
    // Enter in the rename box accepts the name, as the Accept button does.
    connect(ImageList->ed_RenameImage, &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { bt_AcceptRenameClick(); }); });
    connect(StartTimer, &QTimer::timeout, this,
            [this] { RunGuarded([this] { StartTimerTimer(); }); });
}

void TMainForm::UpdateActions() {
    for (QAction* entry : PopupMenu1->actions()) {
        if (!entry->isSeparator())
            entry->setEnabled(!withheld_.count(entry));
    }
    const bool zoomSteps = Preview->ZoomStepsOffered();
    for (TSpeedButton* button : {Preview->bt_ZoomIn, Preview->bt_OriginalSize, Preview->bt_ZoomOut})
        button->setEnabled(zoomSteps);
}

void TMainForm::WithholdCommand(QAction* entry) {
    withheld_.insert(entry);
    entry->setVisible(false);
    UpdateActions();
}

void TMainForm::CloseHoverMenus() {
    Frame->CloseHoverMenus();
}

void TMainForm::FormCreate() {
    setAcceptDrops(setup_.acceptsDrops);
    NotebookFiles->StagingFolder = setup_.stagingPrefix;

    Selection->ThumbImage->Clear();
    Preview->ImageView1->Clear();
    Selection->ThumbImage->repaint();
    Preview->ImageView1->repaint();

    Strip->SetUp();
    Selection->SetUp();

    Frame->bt_Collapse->SetGlyph(ImageList2[0]);
    Notebook.ClearNotes();
    Exe->ExeMode = 0;
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from minimised or maximised is not a first showing.
    if (shown_ || event->spontaneous())
        return;
    shown_ = true;
    if (QScreen* desktop = screen()) {
        QRect centred = geometry();
        centred.moveCenter(desktop->availableGeometry().center());
        move(centred.topLeft());
    }
    FormShow();
}

void TMainForm::FormShow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (setup_.opensAtStart)
        StartTimer->start();
}

void TMainForm::StartTimerTimer() {
    if (setup_.startTimer)
        setup_.startTimer(*this);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A close for SIGTERM asks nothing; one that came while the question was up (which it
    // closed, answering Cancel) goes on all the same.
    if (!terminating_) {
        bool goOn = false;
        RunGuarded([&] { goOn = NotebookFiles->SaveChangesFirst(); });
        if (!goOn && !terminating_) {
            event->ignore();
            return;
        }
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TMainForm::Terminate() {
    terminating_ = true;
    CloseForTermination(*this);
}

void TMainForm::FormClose() {
    setAcceptDrops(false);
    Notebook.ClearNotes();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Preview->pn_SelectZoom && event->type() == QEvent::Resize)
        RunGuarded([this] { pn_ImageViewResize(); });
    return Frame->Filter(watched, event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The drop is taken at once and worked on after the desktop's drag has ended, so the program
// the files came from is not held up by a long addition.
void TMainForm::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls())
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : std::string());
    event->acceptProposedAction();
    QTimer::singleShot(
        0, this, [this, paths = std::move(paths)] { RunGuarded([&] { FormDropFiles(paths); }); });
}

}  // namespace kn
