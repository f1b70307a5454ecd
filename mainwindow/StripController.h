#pragma once

#include <QTimer>
#include <functional>
#include <utility>

#include "mainwindow/Selection.h"
#include "mainwindow/logic/StripDrag.h"
#include "mainwindow/logic/StripScroll.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"
#include "widgets/ThumbView.h"

namespace kn {

// What the strip asks of the rest of the window.
struct TStripWindow {
    // A click or key selected image `index` in the strip: the window's selection refresh.
    std::function<void(int index)> imageSelected;
    // A drop moves the image at `from` so that it ends at `to`, selected there; returns its new
    // index, or -1 when `from` names no image.
    std::function<int(int from, int to)> moveImage;
    // Numbers the top captions again, once a drag has ended.
    std::function<void()> numberFrames;
};

// The thumbnail strip: the visible strip and its hidden full-image twin, which show the
// notebook's images, the scroll buttons beside it with their timers, reordering by drag and
// drop, the wheel and the strip's resizing.
class TStripController {
public:
    // The drag's source is the image `selection` last showed; a drop tells it where that image
    // went.
    TStripController(TSelection& selection, TStripWindow window)
        : selection_(selection), window_(std::move(window)) {}

    void Build(QWidget* parent);
    // The scroll buttons' timers, owned by `owner`.
    void BuildTimers(QObject* owner);
    // The views' settings as the window starts.
    void SetUp();
    void Connect();

    // The strip's controls that the rest of the window places, watches or shows the notebook
    // in: the strip's panel, the visible strip, its hidden full-image twin and the column of
    // scroll buttons beside the strip.
    TPanel& Panel() const { return *pn_Thumbnails; }
    TThumbView& View() const { return *ThumbView1; }
    TThumbView& FullView() const { return *ThumbView2; }
    TPanel& ScrollColumn() const { return *PanelFill8; }

    // After images were added, pasted or opened: the largest view position is recorded (in the
    // scroll bookkeeping's StripMaxViewY and StripViewY) and the scroll buttons follow.
    void Bookkeeping();
    // The strip changed size, or images went from it: the selected image comes into view and
    // the scroll buttons follow.
    void Resized();
    // The strip's scroll bookkeeping: its recorded positions and which buttons and timers run.
    const StripScroll& Scroll() const { return scroll_; }
    // Sets the recorded position the scroll timers step from, as a wheel turn does.
    void RecordViewY(int viewY) { scroll_.StripViewY = viewY; }

private:
    void MouseMove(int x, int y, Qt::MouseButtons buttons);
    void MouseUp(Qt::MouseButton button, int x, int y);
    void DragDrop(const StripDrag::Move& move);
    void EndDrag();
    void DownPressed();
    void DownReleased();
    void AppPressed();
    void AppReleased();
    void TimerDownTick();
    void TimerAppTick();
    void Wheel(int delta);
    void ViewChanged(int code);
    // Shows the scroll buttons and runs their timers as the scroll bookkeeping says.
    void ApplyScroll();
    void ApplyDragStep(const StripDrag::Step& step);

    TPanel* pn_Thumbnails = nullptr;
    TThumbView* ThumbView1 = nullptr;
    TThumbView* ThumbView2 = nullptr;
    TPanel* PanelFill8 = nullptr;
    TSpeedButton *bt_Down = nullptr, *bt_App = nullptr;
    QTimer *TimerDown = nullptr, *TimerApp = nullptr;
    StripScroll scroll_;

    TSelection& selection_;
    const TStripWindow window_;
    StripDrag stripDrag_;
};

}  // namespace kn
