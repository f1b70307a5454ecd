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
    if (!watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
        return false;
    switch (event->type()) {
        case QEvent::WindowActivate:
            // The window system tells of an activation on a later turn of the event loop than
            // the showing that asked for it: a window shown and closed within one turn (a
            // dialog answered at once, a progress window over a short task) is made active
            // once hidden, where no key reaches it, and no Hide follows to give the focus back.
            if (!window->isVisible()) {
                GiveBackFrom(window);
                break;
            }
            holder_ = window;
            break;
        case QEvent::WindowDeactivate:
            // A window that loses the focus as it closes still held it when its Hide comes; one
            // that loses it because the user went to another program no longer counts once this
            // turn of the event loop is over, so its closing later takes nothing from there.
            if (window == holder_) {
                QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(window)] {
                    if (window && window == holder_ && window->isVisible())
                        holder_ = nullptr;
                });
            }
            break;
        case QEvent::Hide:
            if (window == holder_)
                Closed(window);
            break;
        default:
            break;
    }
    return false;
}

void TFocusReturn::Closed(QWidget* closed) {
    holder_ = nullptr;
    // Menus and tips give the focus back by themselves.
    const Qt::WindowType type = closed->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return;
    GiveBackFrom(closed);
}

void TFocusReturn::GiveBackFrom(QWidget* closed) {
    if (closed == &top_ || !closed->parentWidget())
        return;
    QWidget* owner = closed->parentWidget()->window();
    if (!OwnedBy(owner, top_))
        return;
    // Once the closing is over, and the window system has told where its focus went.
    QTimer::singleShot(0, this, [this, owner = QPointer<QWidget>(owner)] { GiveBack(owner); });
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
