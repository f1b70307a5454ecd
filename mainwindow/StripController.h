#pragma once

#include <QTimer>

#include "mainwindow/logic/StripDrag.h"
#include "mainwindow/logic/StripScroll.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"
#include "widgets/ThumbView.h"

namespace kn {

class TMainForm;

// The thumbnail strip: the visible strip and its hidden full-image twin, which show the
// notebook's images, the scroll buttons beside it with their timers, reordering by drag and
// drop, the wheel and the strip's resizing.
class TStripController {
public:
    explicit TStripController(TMainForm& form) : form_(form) {}

    void Build(QWidget* parent);
    void BuildTimers();
    // The views' settings as the window starts.
    void SetUp();
    void Connect();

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
    void Resized();
    // After images were added, pasted or opened: the largest view position is recorded (in
    // StripMaxViewY and StripViewY) and the scroll buttons follow.
    void Bookkeeping();
    // Shows the scroll buttons and runs their timers as the scroll bookkeeping says.
    void ApplyScroll();

    TPanel* pn_Thumbnails;
    TThumbView* ThumbView1;
    TThumbView* ThumbView2;
    TPanel* PanelFill8;
    TSpeedButton *bt_Down, *bt_App;
    QTimer *TimerDown, *TimerApp;

    // The strip's scroll bookkeeping; StripMaxViewY and StripViewY are its recorded positions.
    StripScroll Scroll;
    int& StripMaxViewY = Scroll.StripMaxViewY;
    int& StripViewY = Scroll.StripViewY;
    // The image the last selection or drop left selected: the next drag's source.
    int StripSelectedIndex = 0;

private:
    void ApplyDragStep(const StripDrag::Step& step);

    TMainForm& form_;
    StripDrag stripDrag_;
};

}  // namespace kn
