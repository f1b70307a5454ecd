/*
 * Works out where the transparent-colour picker puts its strip, picture and window, and lets a
 * single press on the shown picture read a colour from the original image. TransparentPickerLayout
 * scales the picture to fit the screen's work area, and Pick applies that layout and runs the form
 * modally. While Pick waits, source_, picked_ and pressed_ hold the picture, the caller's colour
 * and whether a colour was taken; Pick clears picked_ and source_ afterwards. The event filter
 * passes the view's presses and releases to the two mouse handlers: a press writes the colour and
 * a later release closes the form.
 */
#include "dialogs/TransparentForm.h"

#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "codec/QtBitmap.h"
#include "platform/bitmap/Resample.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

constexpr int kStripHeight = 33;
constexpr int kImageHeight = 370;
const QColor kStripColor(0, 77, 113);

}  // namespace

// Example: a 740x1480 image on a 1920x1080 work area with minWidth 300 gets scale min(0.25, 2.59,
// 0.706) = 0.25, so Shown is 185x370 and Client is 300x403. The 302x405 window is placed at (809,
// 337).
TTransparentLayout TransparentPickerLayout(QSize image, const QRect& available, int minWidth) {
    const int w = std::max(image.width(), 1);
    const int h = std::max(image.height(), 1);
    // Room inside the border and under the strip.
    const int roomWidth = std::max(available.width() - 2, 1);
    // The two pixels are the border and kStripHeight is the instruction strip. Both come off the
    // height before the picture is fitted.
    const int roomHeight = std::max(available.height() - 2 - kStripHeight, 1);
    double scale = static_cast<double>(kImageHeight) / h;
    scale = std::min(scale, static_cast<double>(roomWidth) / w);
    scale = std::min(scale, static_cast<double>(roomHeight) / h);
    TTransparentLayout layout;
    layout.Shown = QSize(std::clamp(static_cast<int>(std::lround(w * scale)), 1, roomWidth),
                         std::clamp(static_cast<int>(std::lround(h * scale)), 1, roomHeight));
    // The client is as wide as the instruction needs even when the picture is narrower, but never
    // wider than the work area.
    layout.Client = QSize(std::clamp(std::max(layout.Shown.width(), minWidth), 1, roomWidth),
                          kStripHeight + layout.Shown.height());
    const QSize outer = layout.Client + QSize(2, 2);
    layout.Window = QRect(QPoint(available.left() + (available.width() - outer.width()) / 2,
                                 available.top() + (available.height() - outer.height()) / 2),
                          outer);
    return layout;
}

// The size given here is only a starting size; Pick sets the client size for each picture.
TTransparentForm::TTransparentForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("TransparentForm"), QSize(437, 401)) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);

    PanelFill1 = new TPanel(this, QStringLiteral("PanelFill1"));
    PanelFill1->SetColor(kStripColor);
    Label1 =
        new QLabel(QStringLiteral("Click on the image to set the transparent color"), PanelFill1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(CaptionFont(13));
    QPalette labelColours = Label1->palette();
    labelColours.setColor(QPalette::WindowText, QColor(192, 192, 192));
    Label1->setPalette(labelColours);

    TransparentImage = new TImageView(this, QStringLiteral("TransparentImage"));
    TransparentImage->SetBackgroundColor(kStripColor);
    TransparentImage->SetZoom(100);
    // The form watches the view's mouse events so that eventFilter can turn them into colour
    // picks.
    TransparentImage->installEventFilter(this);
}

bool TTransparentForm::Pick(const QImage& image, TRGB& picked) {
    TransparentImage->Clear();
    source_ = image;
    // If the form has no screen, it is laid out for a 1024x768 area.
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The width of the label's text plus a 16-pixel margin, so the instruction fits on one line.
    const int minWidth = Label1->fontMetrics().horizontalAdvance(Label1->text()) + 16;
    const TTransparentLayout layout =
        TransparentPickerLayout(image.isNull() ? QSize(1, 1) : image.size(), available, minWidth);
    QImage shown;
    if (!image.isNull()) {
        // Nearest pixels only, so that whatever is shown is a colour of the image itself.
        shown = QImageFromBitmap(
            Resample(BitmapFromQImage(image), layout.Shown.width(), layout.Shown.height(), rfNone));
    }
    const int width = layout.Client.width();
    const int left = 1;  // inside the one-pixel border
    SetClientSize(layout.Client);
    PanelFill1->setGeometry(left, 1, width, kStripHeight);
    Label1->setGeometry(0, 0, width, kStripHeight);
    TransparentImage->setGeometry(left, 1 + kStripHeight, width, layout.Shown.height());
    if (!shown.isNull())
        TransparentImage->SetImage(shown);
    TransparentImage->Update();

    move(layout.Window.topLeft());
    picked_ = &picked;
    pressed_ = false;
    // Only done(1), which the release handler calls after a picking press, ends exec with 1. Esc
    // or closing the window returns false.
    const bool chosen = exec() == 1 && pressed_;
    // Cleared after exec so that no later event can write through the caller's reference, and the
    // copied image is released.
    picked_ = nullptr;
    source_ = QImage();
    return chosen;
}

bool TTransparentForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TransparentImage &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        // A double-click counts as a press, so it can pick a colour too.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonRelease)
            TransparentImageMouseUp(mouse->button(), at.x(), at.y());
        else
            TransparentImageMouseDown(mouse->button(), at.x(), at.y());
        // Presses and releases are consumed here, so the view never handles them itself.
        return true;  // the view's own dragging has nothing to move here
    }
    return TFramelessForm::eventFilter(watched, event);
}

void TTransparentForm::TransparentImageMouseDown(Qt::MouseButton, int x, int y) {
    const QImage& shown = TransparentImage->Image();
    // The view draws the shown picture at full size where ShownRect says (centred beside a
    // narrow one); its points there map back to the image's pixels by the scale. A press beside
    // the picture, or on the emptied view, reads nothing.
    if (!picked_ || TransparentImage->IsEmpty() || source_.isNull())
        return;
    const QPointF placed = TransparentImage->ShownRect().topLeft();
    // The point is made relative to the picture's top-left, because a narrow picture sits centred
    // in a wider view.
    x = static_cast<int>(std::floor(x - placed.x()));
    y = static_cast<int>(std::floor(y - placed.y()));
    // A point left of, above, or outside the shown picture is not valid and reads nothing.
    if (!shown.valid(x, y))
        return;
    // The image pixel under the centre of the shown one.
    const auto back = [](int at, int shownSize, int sourceSize) {
        // Maps the centre of shown pixel `at` into source coordinates. With shown width 185 and
        // source 740, x=0 maps to 1*740/370 = 2 and x=184 maps to 369*740/370 = 738.
        const int64_t mapped = (2 * int64_t{at} + 1) * sourceSize / (2 * int64_t{shownSize});
        return static_cast<int>(std::min<int64_t>(mapped, sourceSize - 1));
    };
    const int sx = back(x, shown.width(), source_.width());
    const int sy = back(y, shown.height(), source_.height());
    const QRgb pixel = source_.pixel(sx, sy);
    *picked_ = TRGB{static_cast<uint8_t>(qBlue(pixel)), static_cast<uint8_t>(qGreen(pixel)),
                    static_cast<uint8_t>(qRed(pixel))};
    // The release handler checks this flag to decide whether to close.
    pressed_ = true;
}

// A release closes the picker only if the form is visible and a press has set pressed_.
void TTransparentForm::TransparentImageMouseUp(Qt::MouseButton, int, int) {
    // Only a release after a picking press closes: one beside the picture leaves it open.
    if (isVisible() && pressed_)
        done(1);
}

}  // namespace kn
