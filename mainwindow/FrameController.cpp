// The main window's own frame: moving by the title bar, resizing from the grip zone, maximise,
// restore, minimise and exit, the hover menus and the info panel's collapse button.
#include "mainwindow/FrameController.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>

#include "mainwindow/Commands.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/FrameRules.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {

// Hands the events of the widgets it watches to the frame. It lives no longer than the frame:
// Qt forgets a filter as it is destroyed.
class TFrameController::TPointerFilter : public QObject {
public:
    explicit TPointerFilter(TFrameController& frame) : frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return frame_.Filter(watched, event);
    }

private:
    TFrameController& frame_;
};

TFrameController::TFrameController(QWidget& window, TCommands& commands)
    : window_(window),
      commands_(commands),
      maximiseGlyph_(MakeGlyph(Glyph::Maximize, 24, kGlyphColor)),
      restoreGlyph_(MakeGlyph(Glyph::Restore, 24, kGlyphColor)),
      closePanelGlyph_(MakeGlyph(Glyph::PanelClose, 16, kGlyphColor)),
      showPanelGlyph_(MakeGlyph(Glyph::PanelShow, 16, kGlyphColor)),
      filter_(std::make_unique<TPointerFilter>(*this)) {}

TFrameController::~TFrameController() = default;

void TFrameController::BuildTitleBar() {
    ToolsPanel = new TPanel(&window_, QStringLiteral("ToolsPanel"));
    ToolsPanel->setFixedHeight(28);
    ToolsPanel->SetWallpaper(WallpaperTile(kPanelFill));
    auto* layout = Row(ToolsPanel);
    layout->addSpacing(20);

    MenuPanel = new TPanel(ToolsPanel, QStringLiteral("MenuPanel"));
    MenuPanel->setFixedSize(OneMenu() ? kOneMenuTitleWidth : 260, 25);
    MenuPanel->setFont(CaptionFont(17, true, true));
    SetTitle(QStringLiteral("Kelvo Notebook"));
    MenuPanel->SetCaptionColor(QColor(0, 140, 70));
    layout->addWidget(MenuPanel, 0, Qt::AlignBottom);
    layout->addStretch();

    commands_.BuildToolRow(ToolRow::TitleBar, ToolsPanel, layout, QSize(30, 28), 0);
}

void TFrameController::SetTitle(const QString& title) {
    MenuPanel->SetCaption(title, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

void TFrameController::BuildResizePanel() {
    ResizePanel = new TPanel(&window_, QStringLiteral("ResizePanel"));
    ResizePanel->SetWallpaper(WallpaperTile(QColor(255, 240, 225)));
    ResizePanel->SetSizeGrip(true);
    ResizePanel->setMouseTracking(true);
}

void TFrameController::BuildCollapsePanel() {
    CollapsePanel = new TPanel(ResizePanel, QStringLiteral("CollapsePanel"));
    CollapsePanel->setFixedWidth(22);
    CollapsePanel->SetWallpaper(WallpaperTile(kPanelFill));
    auto* collapse = Column(CollapsePanel);
    TSpeedButton* button = commands_.MakeButton(Command::Collapse, CollapsePanel, QSize(22, 22));
    button->SetGlyph(closePanelGlyph_);
    collapse->addWidget(button);
    collapse->addStretch();
}

void TFrameController::BuildHoverMenus() {
    ButtonsPanel = new TPanel(ResizePanel, QStringLiteral("ButtonsPanel"));
    ButtonsPanel->setGeometry(20, 0, 260, 28);
    ButtonsPanel->SetColor(kPanelFill);
    ButtonsPanel->SetBorderColor(kMenuBorder);
    auto makeHeader = [&](const char* name, const QString& caption, Glyph icon, int x) {
        auto* header = new TPanel(ButtonsPanel, QString::fromLatin1(name));
        header->setGeometry(x, 1, 129, 26);
        header->setFont(CaptionFont(13, true));
        header->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 2);
        header->SetCaptionColor(QColor(0, 145, 72));
        header->SetIcon(MakeGlyph(icon, 24, kGlyphColor));
        return header;
    };
    pn_Notebook = makeHeader("pn_Notebook", QStringLiteral("Notebook"), Glyph::Notebook, 1);
    pn_Images = makeHeader("pn_Images", QStringLiteral("Images"), Glyph::Images, 130);

    AlbumPanel = new TPanel(ResizePanel, QStringLiteral("AlbumPanel"));
    ImagesPanel = new TPanel(ResizePanel, QStringLiteral("ImagesPanel"));
    for (TPanel* menu : {AlbumPanel, ImagesPanel}) {
        menu->SetColor(kPanelFill);
        menu->SetBorderColor(kMenuBorder);
        Column(menu, 1);
    }
    // The menus hold what the program offers, in the table's order. The Notebook menu stands
    // under its header and the Images menu under its own; a window without a Notebook menu
    // has its Images menu right under the title, as wide as it.
    const int notebookHeight =
        commands_.BuildHoverMenu(HoverMenu::Notebook, AlbumPanel, QSize(129, 28));
    AlbumPanel->setGeometry(20, 28, 131, notebookHeight);
    if (OneMenu()) {
        const int imagesHeight = commands_.BuildHoverMenu(HoverMenu::Images, ImagesPanel,
                                                          QSize(kOneMenuTitleWidth - 2, 28));
        ImagesPanel->setGeometry(20, 0, kOneMenuTitleWidth, imagesHeight);
        pn_Notebook->hide();
    } else {
        const int imagesHeight =
            commands_.BuildHoverMenu(HoverMenu::Images, ImagesPanel, QSize(127, 28));
        ImagesPanel->setGeometry(151, 28, 129, imagesHeight);
    }
    for (TPanel* panel : {ButtonsPanel, AlbumPanel, ImagesPanel}) {
        panel->hide();
        panel->raise();
    }
}

void TFrameController::Connect(std::initializer_list<QWidget*> closeMenus, QWidget& infoPanel) {
    infoPanel_ = &infoPanel;
    closeMenus_ = closeMenus;
    ToolsPanel->setMouseTracking(true);
    ToolsPanel->installEventFilter(filter_.get());
    ResizePanel->installEventFilter(filter_.get());
    enterWatched_ = {ToolsPanel, MenuPanel, pn_Notebook, pn_Images};
    enterWatched_.insert(closeMenus_.begin(), closeMenus_.end());
    WatchPointer(&window_);
}

bool TFrameController::FrameMouseEvent(QWidget* panel, QEvent* event) {
    const bool title = panel == ToolsPanel;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (title && event->type() == QEvent::MouseButtonDblClick)
                RestoreClick();
            if (title)
                ToolsPanelMouseDown(at.x(), at.y());
            else
                ResizePanelMouseDown(at.x(), at.y());
            return false;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (title)
                ToolsPanelMouseMove(at.x(), at.y());
            else
                ResizePanelMouseMove(at.x(), at.y());
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (title)
                ToolsPanelMouseUp();
            else
                ResizePanelMouseUp();
            return false;
        default:
            return false;
    }
}

// Pointer tracking for the hover menus. A widget's "mouse enter" here means that it became the
// innermost widget under the pointer. Qt sends an enter event to a widget entered from outside,
// but nothing to a parent when the pointer comes back to it from one of its children; that case
// is found on the child's leave event by a hit test at the pointer.
void TFrameController::WatchPointer(QWidget* root) {
    root->installEventFilter(filter_.get());
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(filter_.get());
}

void TFrameController::PointerEntered(QWidget* widget) {
    if (widget == MenuPanel)
        OpenMenuBar();
    else if (widget == pn_Notebook)
        OpenNotebookMenu();
    else if (widget == pn_Images)
        OpenImagesMenu();
    else if (widget == ToolsPanel || closeMenus_.count(widget))
        CloseHoverMenus();
}

void TFrameController::PointerLeft(QWidget* widget) {
    const QPoint pointer = QCursor::pos();
    for (QWidget* ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        const QPoint local = ancestor->mapFromGlobal(pointer);
        if (!ancestor->rect().contains(local)) {
            if (ancestor == &window_)
                return;
            continue;
        }
        // The pointer is back on this ancestor's own face when no child of it lies there.
        if (!ancestor->childAt(local) && enterWatched_.count(ancestor))
            PointerEntered(ancestor);
        return;
    }
}

bool TFrameController::Filter(QObject* watched, QEvent* event) {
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
    if (widget == ToolsPanel || widget == ResizePanel)
        return FrameMouseEvent(widget, event);
    return false;
}

void TFrameController::ToolsPanelMouseDown(int x, int y) {
    moveActive_ = 1;
    moveX_ = x;
    moveY_ = y;
}

void TFrameController::ToolsPanelMouseMove(int x, int y) {
    if (moveActive_ != 1)
        return;
    // The title bar moves with the window, so the press point stays under the pointer.
    window_.move(window_.x() + x - moveX_, window_.y());
    window_.move(window_.x(), window_.y() + y - moveY_);
}

void TFrameController::ToolsPanelMouseUp() {
    moveActive_ = 0;
}

void TFrameController::MinimizeClick() {
    window_.showMinimized();
}

void TFrameController::ExitClick() {
    window_.close();
}

void TFrameController::RestoreClick() {
    TSpeedButton* button = commands_.Button(Command::Restore);
    const Qt::WindowStates state = window_.windowState();
    if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        normalBounds_ = window_.geometry();
        // The work area of the screen: the desktop less its panels. Qt drops the maximised
        // state when the geometry is set, so the bounds come first.
        if (QScreen* desktop = window_.screen())
            window_.setGeometry(desktop->availableGeometry());
        window_.setWindowState(Qt::WindowMaximized);
        button->SetGlyph(restoreGlyph_);
        button->SetHint(QStringLiteral("Restore"));
    } else {
        window_.setWindowState(Qt::WindowNoState);
        if (normalBounds_.isValid())
            window_.setGeometry(normalBounds_);
        button->SetGlyph(maximiseGlyph_);
        button->SetHint(QStringLiteral("Maximize"));
    }
}

void TFrameController::ResizePanelMouseDown(int x, int y) {
    resizeActive_ = InResizeZone(ResizePanel->width(), ResizePanel->height(), x, y) ? 1 : 0;
    resizeX_ = x;
    resizeY_ = y;
}

void TFrameController::ResizePanelMouseMove(int x, int y) {
    const bool inZone = InResizeZone(ResizePanel->width(), ResizePanel->height(), x, y);
    ResizePanel->setCursor(inZone ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (resizeActive_ != 1)
        return;
    const WindowSize now{window_.width(), window_.height()};
    const WindowSize taller = ResizedWindow(now, 0, y - resizeY_);
    const WindowSize wider = ResizedWindow(taller, x - resizeX_, 0);
    window_.resize(wider.width, wider.height);
    resizeX_ = x;
    resizeY_ = y;
}

void TFrameController::ResizePanelMouseUp() {
    resizeActive_ = 0;
}

void TFrameController::ResizePanelMouseExit() {
    resizeActive_ = 0;
    ResizePanel->setCursor(Qt::ArrowCursor);
}

bool TFrameController::OneMenu() const {
    return !commands_.Offers(HoverMenu::Notebook);
}

void TFrameController::OpenMenuBar() {
    if (OneMenu())
        ImagesPanel->show();
    else
        ButtonsPanel->show();
}

void TFrameController::OpenNotebookMenu() {
    AlbumPanel->show();
    ImagesPanel->hide();
}

void TFrameController::OpenImagesMenu() {
    ImagesPanel->show();
    AlbumPanel->hide();
}

void TFrameController::CloseHoverMenus() {
    ButtonsPanel->hide();
    ImagesPanel->hide();
    AlbumPanel->hide();
}

void TFrameController::CollapseClick() {
    TSpeedButton* button = commands_.Button(Command::Collapse);
    if (!infoPanel_->isHidden()) {
        infoPanel_->hide();
        button->SetGlyph(showPanelGlyph_);
        button->SetHint(QStringLiteral("Show Info Panel"));
    } else {
        infoPanel_->show();
        button->SetGlyph(closePanelGlyph_);
        button->SetHint(QStringLiteral("Close Info Panel"));
    }
}

}  // namespace kn
