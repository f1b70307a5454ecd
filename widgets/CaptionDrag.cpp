/*
 * Moves the handle's top-level window by how far the pointer has travelled from the press point.
 * The filter reacts only to the handle and returns false on every path, so the handle still
 * receives all its mouse events.
 */
#include "widgets/CaptionDrag.h"

#include <QMouseEvent>
#include <QWidget>

namespace kn {

TCaptionDrag::TCaptionDrag(QWidget* handle) : QObject(handle), handle_(handle) {
    handle->installEventFilter(this);
}

bool TCaptionDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_)
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            DragActive = 1;
            DragX = at.x();
            DragY = at.y();
            return false;
        }
        case QEvent::MouseMove: {
            if (DragActive != 1)
                return false;
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            QWidget* window = handle_->window();
            // Press at (10, 5), then a move seen at (14, 7): the window shifts 4 right and 2 down,
            // which brings the handle back under the pointer.
            window->move(window->x() + at.x() - DragX, window->y() + at.y() - DragY);
            return false;
        }
        case QEvent::MouseButtonRelease:
            DragActive = 0;
            return false;
        default:
            return false;
    }
}

}  // namespace kn
