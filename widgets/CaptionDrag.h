#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace kn {

// Moves a window by dragging one of its widgets (a caption panel, or the whole face of a box):
// a press sets DragActive to 1 and keeps the press point in DragX and DragY; each move while it
// is set moves the window by the pointer's offset from that point; the release clears it.
class TCaptionDrag : public QObject {
    Q_OBJECT
public:
    // Watches `handle`, a widget of the window to be moved; lives as long as the handle.
    explicit TCaptionDrag(QWidget* handle);

    int DragActive = 0;
    int DragX = 0;
    int DragY = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* handle_;
};

}  // namespace kn
