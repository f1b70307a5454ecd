#include "mainwindow/MainForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QScreen>

#include "mainwindow/logic/IptcItems.h"
#include "notebook/NotebookExeNames.h"
#include "notebook/StubFolders.h"
#include "platform/base/CodePage.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/Paths.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {
namespace {

const QColor kGlyphColor(110, 45, 10);

}  // namespace

TMainForm::TMainForm(std::vector<std::string> arguments, QWidget* parent, TMainFormKind kind)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      Kind(kind),
      arguments_(std::move(arguments)) {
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

    BuildTitleBar();
    ResizePanel = new TPanel(this, QStringLiteral("ResizePanel"));
    ResizePanel->SetWallpaper(WallpaperTile(QColor(255, 240, 225)));
    ResizePanel->SetSizeGrip(true);
    ResizePanel->setMouseTracking(true);
    BuildLeftArea();
    Images = std::make_unique<TImageStore>(Notebook, *ThumbView1, *ThumbView2);
    BuildInfoPanel();
    BuildStatusBar();
    BuildHoverMenus();
    BuildPopupMenu();
    BuildTimers();

    // The form colour is the window's frame only; the controls keep the desktop's palette.
    for (QWidget* part : {static_cast<QWidget*>(ToolsPanel), static_cast<QWidget*>(ResizePanel)})
        part->setPalette(QApplication::palette());

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(1, 1, 1, 1);
    window->setSpacing(0);
    window->addWidget(ToolsPanel);
    window->addWidget(ResizePanel, 1);

    auto* below = new QVBoxLayout(ResizePanel);
    below->setContentsMargins(0, 0, 0, 0);
    below->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(WorkArea, 1);
    body->addWidget(CollapsePanel);
    body->addWidget(PanelFill9);
    below->addLayout(body, 1);
    auto* status = new QHBoxLayout;
    status->setSpacing(0);
    // The status bar leaves the sizing grip free at its right end.
    status->setContentsMargins(0, 0, 22, 0);
    status->addWidget(pn_NameNotebook, 1);
    status->addWidget(pn_NumImage);
    status->addWidget(pn_FileName, 1);
    status->addWidget(pn_ImageSize);
    for (TPanel* panel : {pn_NameNotebook, pn_NumImage, pn_FileName, pn_ImageSize})
        panel->setFixedHeight(18);
    below->addLayout(status);

    ToolsPanel->setMouseTracking(true);
    ToolsPanel->installEventFilter(this);
    ResizePanel->installEventFilter(this);
    enterWatched_ = {ToolsPanel, MenuPanel,  pn_Notebook, pn_Images,
                     ThumbView1, ImageView1, PanelFill8};
    WatchPointer(this);

    ConnectCommands();
    ConnectStrip();
    if (IsViewer())
        ApplyViewerFeatures();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::Run(void (TMainForm::*handler)()) {
    RunGuarded([&] { (this->*handler)(); });
}

void TMainForm::ConnectCommands() {
    const std::pair<QAbstractButton*, void (TMainForm::*)()> buttons[] = {
        {bt_AddImages, &TMainForm::bt_AddImagesClick},
        {bt_Open, &TMainForm::bt_OpenClick},
        {bt_Save, &TMainForm::bt_SaveClick},
        {bt_CreateExe, &TMainForm::bt_CreateExeClick},
        {bt_Associate, &TMainForm::bt_AssociateClick},
        {bt_ViewImage, &TMainForm::bt_ViewImageClick},
        {bt_Copy, &TMainForm::bt_CopyClick},
        {bt_Paste, &TMainForm::bt_PasteClick},
        {bt_Rename, &TMainForm::bt_RenameClick},
        {bt_AcceptRename, &TMainForm::bt_AcceptRenameClick},
        {bt_CloseRename, &TMainForm::bt_CloseRenameClick},
        {bt_SaveImageAs, &TMainForm::bt_SaveImageAsClick},
        {bt_ExtractAllImages, &TMainForm::bt_ExtractAllImagesClick},
        {bt_PrintImage, &TMainForm::bt_PrintImageClick},
        {bt_Remove, &TMainForm::bt_RemoveClick},
        {bt_RemoveAll, &TMainForm::bt_RemoveAllClick},
        {bt_Help, &TMainForm::bt_HelpClick},
        {bt_About, &TMainForm::bt_AboutClick},
        {bt_Minimize, &TMainForm::bt_MinimizeClick},
        {bt_Restore, &TMainForm::bt_RestoreClick},
        {bt_Exit, &TMainForm::bt_ExitClick},
        {bt_FitImage, &TMainForm::bt_FitImageClick},
        {bt_ZoomIn, &TMainForm::bt_ZoomInClick},
        {bt_ZoomOut, &TMainForm::bt_ZoomOutClick},
        {bt_OriginalSize, &TMainForm::bt_OriginalSizeClick},
        {bt_RotateLeft, &TMainForm::bt_RotateLeftClick},
        {bt_RotateRight, &TMainForm::bt_RotateRightClick},
        {bt_Collapse, &TMainForm::bt_CollapseClick},
        {bt_ClearExif, &TMainForm::bt_ClearExifClick},
        {bt_AssignExif, &TMainForm::bt_AssignExifClick},
        {bt_ClearIPTC, &TMainForm::bt_ClearIPTCClick},
        {SpeedButton14, &TMainForm::SpeedButton14Click},
        {bt_ClearNotes, &TMainForm::bt_ClearNotesClick},
        {SpeedButton15, &TMainForm::SpeedButton15Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, h = handler] { Run(h); });

    const std::pair<QAction*, void (TMainForm::*)()> entries[] = {
        {ViewSelected1, &TMainForm::bt_ViewImageClick},
        {AddImages1, &TMainForm::bt_AddImagesClick},
        {OpenNotebook1, &TMainForm::bt_OpenClick},
        {SaveNotebook1, &TMainForm::bt_SaveClick},
        {CreateExe1, &TMainForm::bt_CreateExeClick},
        {CopyImage1, &TMainForm::bt_CopyClick},
        {PasteImage1, &TMainForm::bt_PasteClick},
        {RenameImage1, &TMainForm::bt_RenameClick},
        {SaveImageAs1, &TMainForm::bt_SaveImageAsClick},
        {SaveAllImages1, &TMainForm::bt_ExtractAllImagesClick},
        {PrintImage1, &TMainForm::bt_PrintImageClick},
        {RemoveImage1, &TMainForm::bt_RemoveClick},
        {ClearAll1, &TMainForm::bt_RemoveAllClick},
    };
    for (const auto& [action, handler] : entries)
        connect(action, &QAction::triggered, this, [this, h = handler] { Run(h); });

    connect(StartTimer, &QTimer::timeout, this, [this] { Run(&TMainForm::StartTimerTimer); });
    // The box shows the annotation and is where it is typed; the notebook keeps what it holds.
    connect(ed_Annotation, &QLineEdit::textChanged, this,
            [this](const QString& text) { Notebook.SetAnnotation(text.toStdString()); });
    connect(StringGrid1, &TStringGrid::SelectCell, this, &TMainForm::StringGrid1SelectCell);
    connect(StringGrid2, &TStringGrid::SelectCell, this, &TMainForm::StringGrid2SelectCell);
    connect(StringGrid3, &TStringGrid::SelectCell, this, &TMainForm::StringGrid3SelectCell);
}

void TMainForm::FormCreate() {
    // Files dropped from the desktop are accepted by the editor's main window.
    setAcceptDrops(!IsViewer());
    StagingFolder = IsViewer() ? kNotebookTempPrefix : "Temp_Kelvo_Notebook";

    ThumbImage->Clear();
    ImageView1->Clear();
    ThumbImage->repaint();
    ImageView1->repaint();

    ThumbView1->SetStoreType(TStoreType::istThumb);
    ThumbView1->SetSelectionColor(BgrColor(4227072));
    ThumbView1->SetWallpaper(WallpaperTile(QColor(255, 240, 225)));
    ThumbView1->SetCellBackground(false);
    ThumbView1->SetTopTextFont(CaptionFont(14, true));
    ThumbView1->SetBottomTextFont(CaptionFont(14));
    ThumbView2->SetStoreType(TStoreType::istNormal);

    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3}) {
        grid->SetCells(0, 0, QStringLiteral("Property name"));
        grid->SetCells(1, 0, QStringLiteral("Value"));
    }
    for (size_t i = 0; i < IptcItems.size(); ++i)
        StringGrid2->SetCells(0, static_cast<int>(i) + 1,
                              QString::fromStdString(Cp1251ToUtf8(IptcItems[i].name)));

    StringGrid1SelectCell(0, 1);
    StringGrid2SelectCell(0, 1);
    StringGrid3SelectCell(0, 1);
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3})
        grid->viewport()->repaint();

    bt_Collapse->SetGlyph(ImageList2[0]);
    Notebook.ClearNotes();
    ExeMode = 0;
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
    // The viewer always loads the notebook its stub staged.
    if (IsViewer() || !arguments_.empty())
        StartTimer->start();
}

void TMainForm::StartTimerTimer() {
    if (IsViewer()) {
        StartTimer->stop();
        OpenNotebook(JoinPath(StubStagingFolder(), kPackedNotebookName));
        return;
    }
    OpenNotebook(arguments_.front());
}

void TMainForm::NumberFrames() {
    Images->NumberFrames();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TMainForm::FormClose() {
    setAcceptDrops(false);
    Notebook.ClearNotes();
}

// Pointer tracking for the hover menus. A widget's "mouse enter" here means that it became the
// innermost widget under the pointer. Qt sends an enter event to a widget entered from outside,
// but nothing to a parent when the pointer comes back to it from one of its children; that case
// is found on the child's leave event by a hit test at the pointer.
void TMainForm::WatchPointer(QWidget* root) {
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TMainForm::PointerEntered(QWidget* widget) {
    if (widget == MenuPanel)
        MenuPanelMouseEnter();
    else if (widget == pn_Notebook)
        pn_NotebookMouseEnter();
    else if (widget == pn_Images)
        pn_ImagesMouseEnter();
    else if (widget == ToolsPanel)
        ToolsPanelMouseEnter();
    else if (widget == ThumbView1)
        ThumbView1MouseEnter();
    else if (widget == ImageView1)
        ImageView1MouseEnter();
    else if (widget == PanelFill8)
        PanelFill8MouseEnter();
}

void TMainForm::PointerLeft(QWidget* widget) {
    const QPoint pointer = QCursor::pos();
    for (QWidget* ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        const QPoint local = ancestor->mapFromGlobal(pointer);
        if (!ancestor->rect().contains(local)) {
            if (ancestor == this)
                return;
            continue;
        }
        // The pointer is back on this ancestor's own face when no child of it lies there.
        if (!ancestor->childAt(local) && enterWatched_.count(ancestor))
            PointerEntered(ancestor);
        return;
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
        case QEvent::Enter:
            // The pointer on one of its children has left the resize panel's own face.
            if (widget != ResizePanel && ResizePanel->isAncestorOf(widget))
                ResizePanelMouseExit();
            if (enterWatched_.count(widget)) {
                const QPoint at = static_cast<QEnterEvent*>(event)->position().toPoint();
                if (!widget->childAt(at))
                    PointerEntered(widget);
            }
            break;
        case QEvent::Leave:
            if (widget == ResizePanel)
                ResizePanelMouseExit();
            PointerLeft(widget);
            break;
        case QEvent::ChildAdded: {
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                WatchPointer(static_cast<QWidget*>(child));
            break;
        }
        default:
            break;
    }
    if (widget == pn_SelectZoom && event->type() == QEvent::Resize)
        RunGuarded([this] { pn_ImageViewResize(); });
    if (widget == ToolsPanel || widget == ResizePanel)
        return FrameMouseEvent(widget, event);
    return false;
}

}  // namespace kn
