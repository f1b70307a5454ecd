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
#include "widgets/FocusReturn.h"
#include "widgets/Glyphs.h"
#include "widgets/TerminationSignal.h"

namespace kn {

TMainForm::TMainForm(TMainFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      Strip(std::make_unique<TStripController>(
          SelectedImage, TStripWindow{[this](int index) { SelectImage(index); },
                                      [this](int from, int to) { return Images->Move(from, to); },
                                      [this] { NumberFrames(); }})),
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

    for (Glyph glyph :
         {Glyph::Images, Glyph::ViewThumbnails, Glyph::ViewSelected, Glyph::AddImages, Glyph::Open,
          Glyph::Save, Glyph::CreateExe, Glyph::Copy, Glyph::Paste, Glyph::Rename, Glyph::SaveImage,
          Glyph::SaveAll, Glyph::Print, Glyph::Remove, Glyph::RemoveAll, Glyph::Associate})
        ImageList3.push_back(MakeGlyph(glyph, 16, kGlyphColor));

    Commands = std::make_unique<TCommands>(setup_.withheld);
    Frame = std::make_unique<TFrameController>(*this, *Commands);
    // The controls are made in the order of the window's design, which is their stacking and
    // focus order.
    Frame->BuildTitleBar();
    Frame->BuildResizePanel();
    // The status bar's panels, which nothing overlaps and none of which takes the focus, come
    // first: the image list writes into them.
    Status = std::make_unique<TStatusBar>(Frame->Body());
    BuildLeftArea();
    Notes = std::make_unique<TNotesController>(*Images, SelectedImage, *Commands, *Status);
    BuildInfoPanel();
    MakeCommandControllers();
    Frame->BuildHoverMenus();
    BuildPopupMenu();
    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    StartTimer->setInterval(1000);
    Strip->BuildTimers(this);
    LayOut();

    Frame->Connect({&Strip->View(), &Preview->View(), &Strip->ScrollColumn()}, *Selection->Panel());
    ConnectCommands();
    Strip->Connect();
    Preview->Connect();
    Selection->Connect();
    Notes->Connect();
    UpdateActions();
    // The window takes the focus back from each dialog and message box it opened, so that its
    // keys work again at once, also without a window manager.
    new TFocusReturn(*this);
    if (setup_.configure)
        setup_.configure(*this);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildLeftArea() {
    WorkArea = new QWidget(Frame->Body());
    WorkArea->setObjectName(QStringLiteral("WorkArea"));
    auto* area = Column(WorkArea);
    Strip->Build(WorkArea);
    Preview = std::make_unique<TPreviewController>(
        Strip->Panel(), Notebook, SelectedImage, *Commands, ImageList3,
        TPreviewWindow{[this] { CloseHoverMenus(); }, [this] { UpdateActions(); }});
    Preview->Build(WorkArea);
    Images = std::make_unique<TImageStore>(Notebook, Strip->View(), Strip->FullView());
    ImageList = std::make_unique<TImageListController>(
        *Images, ImageCache, Strip->View(), Preview->View(), SelectedImage, *Status, Dialogs,
        *Commands,
        TImageListWindow{[this] { CloseHoverMenus(); }, [this](int index) { SelectImage(index); },
                         [this] { Strip->Bookkeeping(); }, [this] { Strip->Resized(); },
                         [this] { return NotebookFiles->SaveChangesFirst(); },
                         [this](const std::string& path) { OpenNotebook(path); },
                         [this] { NotebookFiles->CurrentNotebookFile.clear(); }});
    area->addWidget(&Strip->Panel(), 1);
    area->addWidget(&Preview->Panel(), 1);
    area->addWidget(ImageList->BuildRenamePanel(WorkArea));
    Frame->BuildCollapsePanel();
}

void TMainForm::BuildInfoPanel() {
    MetadataEditing = std::make_unique<TMetadataEditingController>(
        *Images, Preview->View(), SelectedImage, *Commands,
        [this](int index) { SelectImage(index); });
    Selection =
        std::make_unique<TSelectionController>(*Images, Preview->View(), SelectedImage, *Status,
                                               [this] { ImageList->SelectionChanged(); });
    TInfoPages pages;
    pages.annotationBar = [this](QWidget* parent) { return Notes->BuildAnnotationBar(parent); };
    pages.exifCommands = [this](QWidget* parent, TStringGrid& grid, TImageView& thumbnail) {
        MetadataEditing->BuildExifButtons(parent, grid, thumbnail);
    };
    pages.iptcCommands = [this](QWidget* parent, TStringGrid& grid) {
        MetadataEditing->BuildIptcButtons(parent, grid);
    };
    pages.notesPage = [this](QWidget* page) { Notes->BuildNotesPage(page); };
    pages.notesCaption = Notes->PageCaption();
    Selection->Build(Frame->Body(), pages);
}

void TMainForm::SelectImage(int index) {
    StoreTypedEdits(false);
    Selection->ImageSelect(index);
}

int TMainForm::TypedEditsImage() const {
    const int note = Notes->TypedImage();
    return note >= 0 ? note : MetadataEditing->TypedImage();
}

void TMainForm::StoreTypedEdits(bool showAfter) {
    const int typedFor = TypedEditsImage();
    if (typedFor < 0)
        return;
    // The edits belong to the image the info panel shows, which a click has already unselected
    // in the strip: it is selected while they are stored, and stays selected when they are not.
    const int selected = Images->Selected();
    Images->Select(typedFor);
    Notes->StoreTypedNote();
    MetadataEditing->StoreTypedEdits(showAfter && typedFor == selected);
    Images->Select(selected);
}

void TMainForm::MakeCommandControllers() {
    auto closeHoverMenus = [this] { CloseHoverMenus(); };
    NotebookFiles = std::make_unique<TNotebookFilesController>(
        *Images, ImageCache, Strip->View(), *Status, Dialogs, setup_.asksToSaveChanges,
        TNotebookFilesWindow{
            closeHoverMenus, [this](const std::string& path) { OpenNotebook(path); },
            [this] { ImageList->ClearAll(); }, [this](int index) { SelectImage(index); },
            [this] { Strip->Bookkeeping(); }});
    Exe = std::make_unique<TExeController>(*Images, *Status, Dialogs, closeHoverMenus);
    ImageSaving = std::make_unique<TImageSavingController>(*Images, Preview->View(), Dialogs,
                                                           closeHoverMenus);
    Printing = std::make_unique<TPrintingController>(Preview->View(), Dialogs, closeHoverMenus);
}

void TMainForm::BuildPopupMenu() {
    PopupMenu1 = Commands->BuildPopupMenu(this);

    // The menu's keys work wherever the focus is in the window (its dialogs are windows of their
    // own); a text box keeps its editing keys, Ctrl+A, C, V, X and Z among them, which it claims
    // before any shortcut. The menu itself opens on the strip and the preview.
    addActions(PopupMenu1->actions());
    for (TPanel* panel : {&Strip->Panel(), &Preview->Panel()}) {
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint& at) { PopupMenu1->popup(panel->mapToGlobal(at)); });
    }
}

void TMainForm::LayOut() {
    QWidget* tools = Frame->TitleBar();
    QWidget* below = Frame->Body();
    // The form colour is the window's frame only; the controls keep the desktop's palette.
    for (QWidget* part : {tools, below})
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
    body->addWidget(Frame->CollapseColumn());
    body->addWidget(Selection->Panel());
    column->addLayout(body, 1);
    auto* status = new QHBoxLayout;
    status->setSpacing(0);
    // The status bar leaves the sizing grip free at its right end.
    status->setContentsMargins(0, 0, 22, 0);
    Status->PlaceIn(*status);
    column->addLayout(status);
}

void TMainForm::ConnectCommands() {
    Commands->Connect(TCommandTargets{*Frame, *ImageList, *NotebookFiles, *Exe, *Preview, *Notes,
                                      *MetadataEditing, *ImageSaving, *Printing, *HelpCommands});
    // The menus close first, also when what was typed cannot be stored and the command stops.
    Commands->SetMovingOn([this] {
        CloseHoverMenus();
        StoreTypedEdits(true);
    });
    connect(StartTimer, &QTimer::timeout, this,
            [this] { RunGuarded([this] { StartTimerTimer(); }); });
}

void TMainForm::UpdateActions() {
    Commands->UpdateEnabled();
}

void TMainForm::CloseHoverMenus() {
    Frame->CloseHoverMenus();
}

void TMainForm::FormCreate() {
    setAcceptDrops(setup_.acceptsDrops);
    NotebookFiles->StagingFolder = setup_.stagingPrefix;

    Preview->SetUp();

    Strip->SetUp();
    Selection->SetUp();

    Notebook.ClearNotes();
    Exe->SetExeMode(0);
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
    // closed, answering Cancel) goes on all the same. What was typed is stored first, so the
    // question counts it; a value that cannot be stored keeps the window open.
    if (!terminating_) {
        bool goOn = false;
        RunGuarded([&] {
            if (setup_.asksToSaveChanges)
                StoreTypedEdits(true);
            goOn = NotebookFiles->SaveChangesFirst();
        });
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
