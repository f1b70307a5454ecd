// The thumbnail strip: reordering by drag and drop, the scroll buttons and their timers, the
// wheel and the strip's resizing.
#include "mainwindow/StripController.h"

#include "mainwindow/FormParts.h"
#include "mainwindow/StripView.h"
#include "platform/base/ErrorGuard.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {

void TStripController::Build(QWidget* parent) {
    pn_Thumbnails = new TPanel(parent, QStringLiteral("pn_Thumbnails"));
    auto* strip = Row(pn_Thumbnails);
    ThumbView1 = new TThumbView(pn_Thumbnails, QStringLiteral("ThumbView1"));
    // The twin is a hidden child of the strip; it never shows, and SetUp gives it the normal store
    // type where the strip gets thumbnails.
    ThumbView2 = new TThumbView(ThumbView1, QStringLiteral("ThumbView2"));
    ThumbView2->hide();
    PanelFill8 = new TPanel(pn_Thumbnails, QStringLiteral("PanelFill8"));
    PanelFill8->setFixedWidth(22);
    PanelFill8->SetWallpaper(WallpaperTile(kPanelFill));
    auto* scroll = Column(PanelFill8);
    // bt_Down carries the ScrollUp glyph and sits at the top; bt_App carries ScrollDown at the
    // bottom, with a stretch between them.
    bt_Down = Button(PanelFill8, "bt_Down", QSize(22, 40), QString(),
                     MakeGlyph(Glyph::ScrollUp, 18, kGlyphColor));
    bt_App = Button(PanelFill8, "bt_App", QSize(22, 40), QString(),
                    MakeGlyph(Glyph::ScrollDown, 18, kGlyphColor));
    scroll->addWidget(bt_Down);
    scroll->addStretch();
    scroll->addWidget(bt_App);
    // Both start hidden; ApplyScroll shows them as the scroll bookkeeping says.
    bt_Down->hide();
    bt_App->hide();
    strip->addWidget(ThumbView1, 1);
    strip->addWidget(PanelFill8);
}

void TStripController::BuildTimers(QObject* owner) {
    TimerDown = new QTimer(owner);
    TimerDown->setObjectName(QStringLiteral("TimerDown"));
    // While a scroll button is held its timer ticks every 75 ms, each tick stepping the strip
    // once.
    TimerDown->setInterval(75);
    TimerApp = new QTimer(owner);
    TimerApp->setObjectName(QStringLiteral("TimerApp"));
    TimerApp->setInterval(75);
}

void TStripController::SetUp() {
    ThumbView1->SetStoreType(TStoreType::istThumb);
    ThumbView1->SetSelectionColor(BgrColor(4227072));
    ThumbView1->SetWallpaper(WallpaperTile(QColor(255, 240, 225)));
    ThumbView1->SetCellBackground(false);
    ThumbView1->SetTopTextFont(CaptionFont(14, true));
    ThumbView1->SetBottomTextFont(CaptionFont(14));
    ThumbView2->SetStoreType(TStoreType::istNormal);
}

void TStripController::Connect() {
    // Moves without a button arrive too, so a drag whose release went elsewhere is noticed.
    ThumbView1->setMouseTracking(true);
    // Each handler uses the emitting object as its context, so the connection ends when that
    // object is destroyed.
    QObject::connect(ThumbView1, &TThumbView::ImageSelect, ThumbView1,
                     [this](int index) { RunGuarded([&] { window_.imageSelected(index); }); });
    QObject::connect(ThumbView1, &TThumbView::MouseMoved, ThumbView1,
                     [this](int x, int y, Qt::MouseButtons buttons) {
                         RunGuarded([&] { MouseMove(x, y, buttons); });
                     });
    QObject::connect(ThumbView1, &TThumbView::MouseReleased, ThumbView1,
                     [this](Qt::MouseButton button, int x, int y) {
                         RunGuarded([&] { MouseUp(button, x, y); });
                     });
    QObject::connect(ThumbView1, &TThumbView::MouseWheel, ThumbView1,
                     [this](int delta) { RunGuarded([&] { Wheel(delta); }); });
    QObject::connect(ThumbView1, &TThumbView::ViewChange, ThumbView1,
                     [this](int code) { RunGuarded([&] { ViewChanged(code); }); });
    QObject::connect(ThumbView1, &TThumbView::Resized, ThumbView1,
                     [this] { RunGuarded([&] { Resized(); }); });

    QObject::connect(bt_Down, &QAbstractButton::pressed, bt_Down,
                     [this] { RunGuarded([&] { DownPressed(); }); });
    QObject::connect(bt_Down, &QAbstractButton::released, bt_Down,
                     [this] { RunGuarded([&] { DownReleased(); }); });
    QObject::connect(bt_App, &QAbstractButton::pressed, bt_App,
                     [this] { RunGuarded([&] { AppPressed(); }); });
    QObject::connect(bt_App, &QAbstractButton::released, bt_App,
                     [this] { RunGuarded([&] { AppReleased(); }); });
    QObject::connect(TimerDown, &QTimer::timeout, TimerDown,
                     [this] { RunGuarded([&] { TimerDownTick(); }); });
    QObject::connect(TimerApp, &QTimer::timeout, TimerApp,
                     [this] { RunGuarded([&] { TimerAppTick(); }); });
}

// A step's parts are applied in this order: mouse selection on both views, the insertion line, the
// move, then the end. The move comes before EndDrag so numberFrames numbers the captions after the
// image has moved.
void TStripController::ApplyDragStep(const StripDrag::Step& step) {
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
        DragDrop(*step.move);
    if (step.endDrag)
        EndDrag();
}

// A drag begins when the mouse moves with the left button held; the insertion line follows it
// once the mouse is far enough from where the drag began.
void TStripController::MouseMove(int x, int y, Qt::MouseButtons buttons) {
    // A drag whose release never came (the mouse was taken by another window) moves nothing.
    if (stripDrag_.CurrentPhase() != StripDrag::Phase::None && !(buttons & Qt::LeftButton)) {
        // Cancel's step is applied like any other, so its end, line and selection parts still take
        // effect.
        ApplyDragStep(stripDrag_.Cancel());
        return;
    }
    // The drag needs whether the left button is held, the strip's geometry and vertical position,
    // and the selected index as the dragged image.
    ApplyDragStep(stripDrag_.MouseMove(x, y, buttons & Qt::LeftButton, ThumbView1->Geometry(),
                                       ThumbView1->ViewY(), selection_.Index()));
}

void TStripController::MouseUp(Qt::MouseButton button, int x, int y) {
    // Only a left-button release can drop or end a drag; other buttons are ignored.
    if (button != Qt::LeftButton)
        return;
    ApplyDragStep(stripDrag_.MouseRelease(x, y, ThumbView1->Geometry(), ThumbView1->ViewY(),
                                          selection_.Index()));
}

// The image at the drag's source goes to the drop target with its note; the preview, grids and
// status already show it, so the selection only announces its new place (the notes box is
// filled again from the note).
void TStripController::DragDrop(const StripDrag::Move& move) {
    const int at = window_.moveImage(move.from, move.finalIndex);
    // moveImage returns -1 when `from` names no image; the selection then keeps its old index.
    if (at < 0)
        return;
    selection_.Move(at);
}

void TStripController::EndDrag() {
    // The line goes, the captions are numbered again and mouse selection comes back on both views,
    // whatever the drag's steps turned off.
    ThumbView1->SetInsertionLine(std::nullopt, QColor(), 0);
    window_.numberFrames();
    ThumbView1->SetMouseSelect(true);
    ThumbView2->SetMouseSelect(true);
}

void TStripController::ApplyScroll() {
    bt_Down->setVisible(scroll_.DownVisible);
    bt_App->setVisible(scroll_.AppVisible);
    // A timer is started or stopped only when its state differs, because start on a running QTimer
    // would restart its 75 ms interval.
    if (scroll_.TimerDownEnabled != TimerDown->isActive())
        scroll_.TimerDownEnabled ? TimerDown->start() : TimerDown->stop();
    if (scroll_.TimerAppEnabled != TimerApp->isActive())
        scroll_.TimerAppEnabled ? TimerApp->start() : TimerApp->stop();
}

void TStripController::DownPressed() {
    scroll_.DownPressed();
    ApplyScroll();
}

void TStripController::DownReleased() {
    scroll_.DownReleased();
    ApplyScroll();
}

void TStripController::AppPressed() {
    scroll_.AppPressed();
    ApplyScroll();
}

void TStripController::AppReleased() {
    scroll_.AppReleased();
    ApplyScroll();
}

void TStripController::TimerDownTick() {
    // Each tick hands the bookkeeping a fresh ThumbStripView over the strip, which the bookkeeping
    // moves one step.
    ThumbStripView strip(*ThumbView1);
    scroll_.TimerDownTick(strip);
    ApplyScroll();
}

void TStripController::TimerAppTick() {
    ThumbStripView strip(*ThumbView1);
    scroll_.TimerAppTick(strip);
    ApplyScroll();
}

void TStripController::Wheel(int delta) {
    scroll_.Wheel(ThumbStripView(*ThumbView1), delta);
    ApplyScroll();
}

void TStripController::ViewChanged(int code) {
    scroll_.ViewChanged(ThumbStripView(*ThumbView1), code);
    ApplyScroll();
}

void TStripController::Bookkeeping() {
    // Records the view position after a load, then shows or hides the buttons to match.
    scroll_.RecordAfterLoad(ThumbStripView(*ThumbView1));
    ApplyScroll();
}

void TStripController::Resized() {
    ThumbStripView strip(*ThumbView1);
    // Resize gets the selected image so that the bookkeeping can bring it into view.
    scroll_.Resize(strip, ThumbView1->SelectedImage());
    ApplyScroll();
}

}  // namespace kn
