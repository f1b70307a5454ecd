// The main window's own frame: moving by the title bar, resizing from the grip zone, maximise,
// restore, minimise and exit, the hover menus and the info panel's collapse button.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include "mainwindow/FrameRules.h"
#include "mainwindow/MainForm.h"

namespace kn {

// Sends the title bar's and the resize panel's mouse events to their handlers, chosen by which
// panel sent them. Every branch returns false, so the panel still gets each event itself.
bool TMainForm::FrameMouseEvent(QWidget* panel, QEvent* event) {
    const bool title = panel == ToolsPanel;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // A double click on the title bar toggles maximise. It then also counts as a press, so
            // it arms a move too.
            if (title && event->type() == QEvent::MouseButtonDblClick)
                ToolsPanelDblClick();
            if (title)
                ToolsPanelMouseDown(mouse->button(), at.x(), at.y());
            else
                ResizePanelMouseDown(mouse->button(), at.x(), at.y());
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
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (title)
                ToolsPanelMouseUp(mouse->button(), at.x(), at.y());
            else
                ResizePanelMouseUp(mouse->button(), at.x(), at.y());
            return false;
        }
        default:
            return false;
    }
}

// Arms a move. The press point, in title-bar coordinates, is kept so that each move can shift the
// window by the pointer's offset from it.
void TMainForm::ToolsPanelMouseDown(Qt::MouseButton, int x, int y) {
    MoveActive = 1;
    MoveX = x;
    MoveY = y;
}

void TMainForm::ToolsPanelMouseMove(int x, int y) {
    if (MoveActive != 1)
        return;
    // The title bar moves with the window, so the press point stays under the pointer.
    move(this->x() + x - MoveX, this->y());
    // Example: a press at x 40 and a move to 55 shift the window 15 to the right, which puts the
    // pointer back at 40 in the panel.
    move(this->x(), this->y() + y - MoveY);
}

void TMainForm::ToolsPanelMouseUp(Qt::MouseButton, int, int) {
    MoveActive = 0;
}

void TMainForm::ToolsPanelDblClick() {
    bt_RestoreClick();
}

void TMainForm::bt_RestoreClick() {
    const Qt::WindowStates state = windowState();
    // A maximised, minimised or full-screen window is restored by this button. Only a window in
    // the normal state is maximised.
    if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // The normal bounds are kept before maximising so that the restore branch can put them
        // back.
        normalBounds_ = geometry();
        // The work area of the screen: the desktop less its panels. Qt drops the maximised
        // state when the geometry is set, so the bounds come first.
        if (QScreen* desktop = screen())
            setGeometry(desktop->availableGeometry());
        setWindowState(Qt::WindowMaximized);
        bt_Restore->SetGlyph(ImageList1[1]);
        bt_Restore->SetHint(QStringLiteral("Restore"));
    } else {
        setWindowState(Qt::WindowNoState);
        // When no valid bounds were kept, the geometry stays as the state change left it.
        if (normalBounds_.isValid())
            setGeometry(normalBounds_);
        bt_Restore->SetGlyph(ImageList1[0]);
        bt_Restore->SetHint(QStringLiteral("Maximize"));
    }
}

void TMainForm::bt_MinimizeClick() {
    showMinimized();
}

void TMainForm::bt_ExitClick() {
    close();
}

void TMainForm::ResizePanelMouseDown(Qt::MouseButton, int x, int y) {
    // A drag resizes only when it starts inside the grip zone. A press elsewhere on the panel
    // records its point but leaves resizing off.
    ResizeActive = InResizeZone(ResizePanel->width(), ResizePanel->height(), x, y) ? 1 : 0;
    ResizeX = x;
    ResizeY = y;
}

void TMainForm::ResizePanelMouseMove(int x, int y) {
    // The cursor follows the zone on every move, whether or not a resize is under way.
    const bool inZone = InResizeZone(ResizePanel->width(), ResizePanel->height(), x, y);
    ResizePanel->setCursor(inZone ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (ResizeActive != 1)
        return;
    const WindowSize now{width(), height()};
    // The height change and then the width change pass through ResizedWindow one at a time. The
    // width step starts from the already adjusted height.
    const WindowSize taller = ResizedWindow(now, 0, y - ResizeY);
    const WindowSize wider = ResizedWindow(taller, x - ResizeX, 0);
    resize(wider.width, wider.height);
    // Offsets are measured from the last move, not from the press, so each move adds only its own
    // delta.
    ResizeX = x;
    ResizeY = y;
}

void TMainForm::ResizePanelMouseUp(Qt::MouseButton, int, int) {
    ResizeActive = 0;
}

// Leaving the panel ends any resize, so a release outside the panel cannot leave one armed.
void TMainForm::ResizePanelMouseExit() {
    ResizeActive = 0;
    ResizePanel->setCursor(Qt::ArrowCursor);
}

void TMainForm::MenuPanelMouseEnter() {
    ButtonsPanel->show();
}

// The notebook and images submenus exclude each other: entering one hides the other.
void TMainForm::pn_NotebookMouseEnter() {
    AlbumPanel->show();
    ImagesPanel->hide();
}

void TMainForm::pn_ImagesMouseEnter() {
    ImagesPanel->show();
    AlbumPanel->hide();
}

// Entering the title bar, or the views that call this, hides all three hover panels.
void TMainForm::ToolsPanelMouseEnter() {
    ButtonsPanel->hide();
    ImagesPanel->hide();
    AlbumPanel->hide();
}

void TMainForm::ThumbView1MouseEnter() {
    ToolsPanelMouseEnter();
}

void TMainForm::ImageView1MouseEnter() {
    ToolsPanelMouseEnter();
}

void TMainForm::PanelFill8MouseEnter() {
    ToolsPanelMouseEnter();
}

void TMainForm::bt_CollapseClick() {
    // Toggles the info panel. Glyph 1 and its hint offer to show the panel again; glyph 0 and its
    // hint offer to close it.
    if (!PanelFill9->isHidden()) {
        PanelFill9->hide();
        bt_Collapse->SetGlyph(ImageList2[1]);
        bt_Collapse->SetHint(QStringLiteral("Show Info Panel"));
    } else {
        PanelFill9->show();
        bt_Collapse->SetGlyph(ImageList2[0]);
        bt_Collapse->SetHint(QStringLiteral("Close Info Panel"));
    }
}

}  // namespace kn
