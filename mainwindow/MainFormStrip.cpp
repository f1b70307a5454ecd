// The thumbnail strip: reordering by drag and drop, the scroll buttons and their timers, the
// wheel and the strip's resizing; and the wiring of the strip, grids, preview and notes box to
// their handlers.
#include "mainwindow/MainForm.h"
#include "mainwindow/StripView.h"
#include "mainwindow/logic/ViewZoom.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/KeySets.h"
#include "widgets/KeyFilter.h"

namespace kn {

void TMainForm::ConnectStrip() {
    // Moves without a button arrive too, so a drag whose release went elsewhere is noticed.
    ThumbView1->setMouseTracking(true);
    connect(ThumbView1, &TThumbView::ImageSelect, this,
            [this](int index) { RunGuarded([&] { ThumbView1ImageSelect(index); }); });
    connect(ThumbView1, &TThumbView::MouseMoved, this,
            [this](int x, int y, Qt::MouseButtons buttons) {
                RunGuarded([&] { ThumbView1MouseMove(x, y, buttons); });
            });
    connect(ThumbView1, &TThumbView::MouseReleased, this,
            [this](Qt::MouseButton button, int x, int y) {
                RunGuarded([&] { ThumbView1MouseUp(button, x, y); });
            });
    connect(ThumbView1, &TThumbView::MouseWheel, this,
            [this](int delta) { RunGuarded([&] { ThumbView1MouseWheel(delta); }); });
    connect(ThumbView1, &TThumbView::ViewChange, this,
            [this](int code) { RunGuarded([&] { ThumbView1ViewChange(code); }); });
    connect(ThumbView1, &TThumbView::Resized, this,
            [this] { Run(&TMainForm::pn_ThumbnailsResize); });

    connect(bt_Down, &QAbstractButton::pressed, this,
            [this] { Run(&TMainForm::bt_DownMouseDown); });
    connect(bt_Down, &QAbstractButton::released, this, [this] { Run(&TMainForm::bt_DownMouseUp); });
    connect(bt_App, &QAbstractButton::pressed, this, [this] { Run(&TMainForm::bt_AppMouseDown); });
    connect(bt_App, &QAbstractButton::released, this, [this] { Run(&TMainForm::bt_AppMouseUp); });
    connect(TimerDown, &QTimer::timeout, this, [this] { Run(&TMainForm::TimerDownTimer); });
    connect(TimerApp, &QTimer::timeout, this, [this] { Run(&TMainForm::TimerAppTimer); });

    ImageView1->WheelZoom = WheelZoomStep;
    connect(ImageView1, &TImageView::ZoomIn, this,
            [this](double zoom) { RunGuarded([&] { ImageView1ZoomIn(zoom); }); });
    connect(ImageView1, &TImageView::ZoomOut, this,
            [this](double zoom) { RunGuarded([&] { ImageView1ZoomOut(zoom); }); });
    pn_SelectZoom->installEventFilter(this);

    StringGrid1->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, bool focused) {
        StringGrid1DrawCell(p, c, r, rect, focused);
    };
    StringGrid2->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, bool focused) {
        StringGrid2DrawCell(p, c, r, rect, focused);
    };
    StringGrid3->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, bool focused) {
        StringGrid3DrawCell(p, c, r, rect, focused);
    };

    new TKeyFilter(Memo1, NotesKeyAccepted);
}

void TMainForm::ApplyDragStep(const StripDrag::Step& step) {
    if (step.mouseSelect) {
        ThumbView1->SetMouseSelect(*step.mouseSelect);
        ThumbView2->SetMouseSelect(*step.mouseSelect);
    }
    if (step.repaint) {
        std::optional<QLine> line;
        if (step.line)
            line = QLine(step.line->x1, step.line->y, step.line->x2, step.line->y);
        const Rgb colour = kInsertionLineColor;
        ThumbView1->SetInsertionLine(line, QColor(colour.red, colour.green, colour.blue),
                                     kInsertionLineWidth);
    }
    if (step.move)
        ThumbView1DragDrop(*step.move);
    if (step.endDrag)
        ThumbView1EndDrag();
}

// A drag begins when the mouse moves with the left button held; the insertion line follows it
// once the mouse is far enough from where the drag began.
void TMainForm::ThumbView1MouseMove(int x, int y, Qt::MouseButtons buttons) {
    // A drag whose release never came (the mouse was taken by another window) moves nothing.
    if (stripDrag_.CurrentPhase() != StripDrag::Phase::None && !(buttons & Qt::LeftButton)) {
        ApplyDragStep(stripDrag_.Cancel());
        return;
    }
    ApplyDragStep(stripDrag_.MouseMove(x, y, buttons & Qt::LeftButton, ThumbView1->Geometry(),
                                       ThumbView1->ViewY(), StripSelectedIndex));
}

void TMainForm::ThumbView1MouseUp(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton)
        return;
    ApplyDragStep(stripDrag_.MouseRelease(x, y, ThumbView1->Geometry(), ThumbView1->ViewY(),
                                          StripSelectedIndex));
}

// The image at the drag's source goes to the drop target with its note; the preview, grids and
// status already show it, only the notes box is filled again.
void TMainForm::ThumbView1DragDrop(const StripDrag::Move& move) {
    const int at = Images->Move(move.from, move.finalIndex);
    if (at < 0)
        return;
    StripSelectedIndex = at;
    FillMemoFromNote(at);
}

void TMainForm::ThumbView1EndDrag() {
    ThumbView1->SetInsertionLine(std::nullopt, QColor(), 0);
    NumberFrames();
    ThumbView1->SetMouseSelect(true);
    ThumbView2->SetMouseSelect(true);
}

void TMainForm::ApplyScroll() {
    bt_Down->setVisible(Scroll.DownVisible);
    bt_App->setVisible(Scroll.AppVisible);
    if (Scroll.TimerDownEnabled != TimerDown->isActive())
        Scroll.TimerDownEnabled ? TimerDown->start() : TimerDown->stop();
    if (Scroll.TimerAppEnabled != TimerApp->isActive())
        Scroll.TimerAppEnabled ? TimerApp->start() : TimerApp->stop();
}

void TMainForm::bt_DownMouseDown() {
    Scroll.DownPressed();
    ApplyScroll();
}

void TMainForm::bt_DownMouseUp() {
    Scroll.DownReleased();
    ApplyScroll();
}

void TMainForm::bt_AppMouseDown() {
    Scroll.AppPressed();
    ApplyScroll();
}

void TMainForm::bt_AppMouseUp() {
    Scroll.AppReleased();
    ApplyScroll();
}

void TMainForm::TimerDownTimer() {
    ThumbStripView strip(*ThumbView1);
    Scroll.TimerDownTick(strip);
    ApplyScroll();
}

void TMainForm::TimerAppTimer() {
    ThumbStripView strip(*ThumbView1);
    Scroll.TimerAppTick(strip);
    ApplyScroll();
}

void TMainForm::ThumbView1MouseWheel(int delta) {
    Scroll.Wheel(ThumbStripView(*ThumbView1), delta);
    ApplyScroll();
}

void TMainForm::ThumbView1ViewChange(int code) {
    Scroll.ViewChanged(ThumbStripView(*ThumbView1), code);
    ApplyScroll();
}

void TMainForm::StripBookkeeping() {
    Scroll.RecordAfterLoad(ThumbStripView(*ThumbView1));
    ApplyScroll();
}

void TMainForm::pn_ThumbnailsResize() {
    ThumbStripView strip(*ThumbView1);
    Scroll.Resize(strip, ThumbView1->SelectedImage());
    ApplyScroll();
}

}  // namespace kn
