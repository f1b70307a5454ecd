#include "widgets/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace kn {
namespace {

// Whether `window` is `top` or was opened by it, directly or through its other windows.
bool OwnedBy(const QWidget* window, const QWidget& top) {
    for (; window; window = window->parentWidget())
        if (window == &top)
            return true;
    return false;
}

}  // namespace

TFocusReturn::TFocusReturn(QWidget& top) : QObject(&top), top_(top) {
    qApp->installEventFilter(this);
}

bool TFocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* closed = static_cast<QWidget*>(watched);
    if (!closed->isWindow() || closed == &top_ || !closed->parentWidget())
        return false;
    // Menus and tips give the focus back by themselves.
    const Qt::WindowType type = closed->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return false;
    QWidget* owner = closed->parentWidget()->window();
    if (!OwnedBy(owner, top_))
        return false;
    // Once the closing is over, and the window system has told where its focus went.
    QTimer::singleShot(0, this, [this, owner = QPointer<QWidget>(owner)] { GiveBack(owner); });
    return false;
}

// A modal window still open (the dialog a picker was opened from) is where the focus belongs.
void TFocusReturn::GiveBack(QPointer<QWidget> owner) {
    QWidget* active = QApplication::activeWindow();
    if (!top_.isVisible() || top_.isMinimized() || (active && active->isVisible()))
        return;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal ? modal : owner.data();
    if (target && target->isVisible() && OwnedBy(target, top_))
        target->activateWindow();
}

}  // namespace kn
