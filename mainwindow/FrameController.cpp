// The main window's own frame: moving by the title bar, resizing from the grip zone, maximise,
// restore, minimise and exit, the hover menus and the info panel's collapse button.
#include "mainwindow/FrameController.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>

#include "mainwindow/FormParts.h"
#include "mainwindow/FrameRules.h"
#include "mainwindow/MainForm.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {

void TFrameController::BuildTitleBar() {
    ToolsPanel = new TPanel(&form_, QStringLiteral("ToolsPanel"));
    ToolsPanel->setFixedHeight(28);
    ToolsPanel->SetWallpaper(WallpaperTile(kPanelFill));
    auto* layout = Row(ToolsPanel);
    layout->addSpacing(20);

    MenuPanel = new TPanel(ToolsPanel, QStringLiteral("MenuPanel"));
    MenuPanel->setFixedSize(OneMenu() ? kOneMenuTitleWidth : 260, 25);
    MenuPanel->setFont(CaptionFont(17, true, true));
    MenuPanel->SetCaption(QStringLiteral("Kelvo Notebook"), Qt::AlignLeft | Qt::AlignVCenter, 4);
    MenuPanel->SetCaptionColor(QColor(0, 140, 70));
    layout->addWidget(MenuPanel, 0, Qt::AlignBottom);
    layout->addStretch();

    TCommands& commands = *form_.Commands;
    commands.BuildToolRow(ToolRow::TitleBar, ToolsPanel, layout, QSize(30, 28), 0);
    bt_Help = commands.Button(Command::Help);
    bt_About = commands.Button(Command::About);
    bt_Minimize = commands.Button(Command::Minimize);
    bt_Restore = commands.Button(Command::Restore);
    bt_Exit = commands.Button(Command::Exit);
}

void TFrameController::BuildResizePanel() {
    ResizePanel = new TPanel(&form_, QStringLiteral("ResizePanel"));
    ResizePanel->SetWallpaper(WallpaperTile(QColor(255, 240, 225)));
    ResizePanel->SetSizeGrip(true);
    ResizePanel->setMouseTracking(true);
}

void TFrameController::BuildCollapsePanel(QWidget* parent) {
    CollapsePanel = new TPanel(parent, QStringLiteral("CollapsePanel"));
    CollapsePanel->setFixedWidth(22);
    CollapsePanel->SetWallpaper(WallpaperTile(kPanelFill));
    auto* collapse = Column(CollapsePanel);
    bt_Collapse = form_.Commands->MakeButton(Command::Collapse, CollapsePanel, QSize(22, 22));
    collapse->addWidget(bt_Collapse);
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
    TCommands& commands = *form_.Commands;
    const int notebookHeight =
        commands.BuildHoverMenu(HoverMenu::Notebook, AlbumPanel, QSize(129, 28));
    AlbumPanel->setGeometry(20, 28, 131, notebookHeight);
    if (OneMenu()) {
        const int imagesHeight = commands.BuildHoverMenu(HoverMenu::Images, ImagesPanel,
                                                         QSize(kOneMenuTitleWidth - 2, 28));
        ImagesPanel->setGeometry(20, 0, kOneMenuTitleWidth, imagesHeight);
        pn_Notebook->hide();
    } else {
        const int imagesHeight =
            commands.BuildHoverMenu(HoverMenu::Images, ImagesPanel, QSize(127, 28));
        ImagesPanel->setGeometry(151, 28, 129, imagesHeight);
    }
    for (TPanel* panel : {ButtonsPanel, AlbumPanel, ImagesPanel}) {
        panel->hide();
        panel->raise();
    }
}

void TFrameController::WatchWindow() {
    ToolsPanel->setMouseTracking(true);
    ToolsPanel->installEventFilter(&form_);
    ResizePanel->installEventFilter(&form_);
    enterWatched_ = {ToolsPanel,
                     MenuPanel,
                     pn_Notebook,
                     pn_Images,
                     &form_.Strip->View(),
                     form_.Preview->ImageView1,
                     &form_.Strip->ScrollColumn()};
    WatchPointer(&form_);
}

bool TFrameController::FrameMouseEvent(QWidget* panel, QEvent* event) {
    const bool title = panel == ToolsPanel;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (title && event->type() == QEvent::MouseButtonDblClick)
                form_.ToolsPanelDblClick();
            if (title)
                form_.ToolsPanelMouseDown(mouse->button(), at.x(), at.y());
            else
                form_.ResizePanelMouseDown(mouse->button(), at.x(), at.y());
            return false;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (title)
                form_.ToolsPanelMouseMove(at.x(), at.y());
            else
                form_.ResizePanelMouseMove(at.x(), at.y());
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (title)
                form_.ToolsPanelMouseUp(mouse->button(), at.x(), at.y());
            else
                form_.ResizePanelMouseUp(mouse->button(), at.x(), at.y());
            return false;
        }
        default:
            return false;
    }
}

// Pointer tracking for the hover menus. A widget's "mouse enter" here means that it became the
// innermost widget under the pointer. Qt sends an enter event to a widget entered from outside,
// but nothing to a parent when the pointer comes back to it from one of its children; that case
// is found on the child's leave event by a hit test at the pointer.
void TFrameController::WatchPointer(QWidget* root) {
    root->installEventFilter(&form_);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(&form_);
}

void TFrameController::PointerEntered(QWidget* widget) {
    if (widget == MenuPanel)
        form_.MenuPanelMouseEnter();
    else if (widget == pn_Notebook)
        form_.pn_NotebookMouseEnter();
    else if (widget == pn_Images)
        form_.pn_ImagesMouseEnter();
    else if (widget == ToolsPanel)
        form_.ToolsPanelMouseEnter();
    else if (widget == &form_.Strip->View())
        form_.ThumbView1MouseEnter();
    else if (widget == form_.Preview->ImageView1)
        form_.ImageView1MouseEnter();
    else if (widget == &form_.Strip->ScrollColumn())
        form_.PanelFill8MouseEnter();
}

void TFrameController::PointerLeft(QWidget* widget) {
    const QPoint pointer = QCursor::pos();
    for (QWidget* ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        const QPoint local = ancestor->mapFromGlobal(pointer);
        if (!ancestor->rect().contains(local)) {
            if (ancestor == &form_)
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
                form_.ResizePanelMouseExit();
            if (enterWatched_.count(widget)) {
                const QPoint at = static_cast<QEnterEvent*>(event)->position().toPoint();
                if (!widget->childAt(at))
                    PointerEntered(widget);
            }
            break;
        case QEvent::Leave:
            if (widget == ResizePanel)
                form_.ResizePanelMouseExit();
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
    MoveActive = 1;
    MoveX = x;
    MoveY = y;
}

void TFrameController::ToolsPanelMouseMove(int x, int y) {
    if (MoveActive != 1)
        return;
    // The title bar moves with the window, so the press point stays under the pointer.
    form_.move(form_.x() + x - MoveX, form_.y());
    form_.move(form_.x(), form_.y() + y - MoveY);
}

void TFrameController::ToolsPanelMouseUp() {
    MoveActive = 0;
}

void TFrameController::RestoreClick() {
    const Qt::WindowStates state = form_.windowState();
    if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        normalBounds_ = form_.geometry();
        // The work area of the screen: the desktop less its panels. Qt drops the maximised
        // state when the geometry is set, so the bounds come first.
        if (QScreen* desktop = form_.screen())
            form_.setGeometry(desktop->availableGeometry());
        form_.setWindowState(Qt::WindowMaximized);
        bt_Restore->SetGlyph(form_.ImageList1[1]);
        bt_Restore->SetHint(QStringLiteral("Restore"));
    } else {
        form_.setWindowState(Qt::WindowNoState);
        if (normalBounds_.isValid())
            form_.setGeometry(normalBounds_);
        bt_Restore->SetGlyph(form_.ImageList1[0]);
        bt_Restore->SetHint(QStringLiteral("Maximize"));
    }
}

void TFrameController::ResizePanelMouseDown(int x, int y) {
    ResizeActive = InResizeZone(ResizePanel->width(), ResizePanel->height(), x, y) ? 1 : 0;
    ResizeX = x;
    ResizeY = y;
}

void TFrameController::ResizePanelMouseMove(int x, int y) {
    const bool inZone = InResizeZone(ResizePanel->width(), ResizePanel->height(), x, y);
    ResizePanel->setCursor(inZone ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (ResizeActive != 1)
        return;
    const WindowSize now{form_.width(), form_.height()};
    const WindowSize taller = ResizedWindow(now, 0, y - ResizeY);
    const WindowSize wider = ResizedWindow(taller, x - ResizeX, 0);
    form_.resize(wider.width, wider.height);
    ResizeX = x;
    ResizeY = y;
}

void TFrameController::ResizePanelMouseUp() {
    ResizeActive = 0;
}

void TFrameController::ResizePanelMouseExit() {
    ResizeActive = 0;
    ResizePanel->setCursor(Qt::ArrowCursor);
}

bool TFrameController::OneMenu() const {
    return !form_.Commands->Offers(HoverMenu::Notebook);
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
    TPanel* info = form_.Selection->PanelFill9;
    if (!info->isHidden()) {
        info->hide();
        bt_Collapse->SetGlyph(form_.ImageList2[1]);
        bt_Collapse->SetHint(QStringLiteral("Show Info Panel"));
    } else {
        info->show();
        bt_Collapse->SetGlyph(form_.ImageList2[0]);
        bt_Collapse->SetHint(QStringLiteral("Close Info Panel"));
    }
}

}  // namespace kn
