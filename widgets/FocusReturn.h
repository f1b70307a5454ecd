#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kn {

// Gives the focus back to the window that opened a dialog, a message box or the progress window
// when that window closes holding the focus, or is made active only after it closed. A window
// manager usually does the first itself; without one the focus went nowhere, and the window's
// keys reached nothing until it was clicked. Watches every window of the application whose owner
// is `top` or one of its windows; made as `top`'s child.
class TFocusReturn : public QObject {
public:
    explicit TFocusReturn(QWidget& top);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window that held the focus closed: its owner takes the focus back.
    void Closed(QWidget* closed);
    // The owner of `closed`, a hidden window, takes the focus on the next turn of the event loop.
    void GiveBackFrom(QWidget* closed);
    // The owner of the closed window takes the focus, unless another window has it by now.
    void GiveBack(QPointer<QWidget> owner);

    QWidget& top_;
    // The window that last took the focus, while it may still give it back.
    QPointer<QWidget> holder_;
};

}  // namespace kn
