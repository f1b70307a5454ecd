#include "dialogs/TransparentForm.h"

#include <QMouseEvent>
#include <algorithm>

#include "codec/QtBitmap.h"
#include "platform/bitmap/Resample.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

constexpr int kStripHeight = 33;
constexpr int kImageHeight = 370;
constexpr int kClientHeight = kStripHeight + kImageHeight;
const QColor kStripColor(0, 77, 113);

}  // namespace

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
    TransparentImage->installEventFilter(this);
}

void TTransparentForm::Pick(const QImage& image, TRGB& picked) {
    TransparentImage->Clear();
    QImage shown;
    if (!image.isNull()) {
        // Nearest pixels only, so that whatever is clicked is a colour of the image itself.
        shown = QImageFromBitmap(Resample(BitmapFromQImage(image), -1, kImageHeight, rfNone));
    }
    const int width = std::max(shown.width(), 1);
    const int left = 1;  // inside the one-pixel border
    SetClientSize(QSize(width, kClientHeight));
    PanelFill1->setGeometry(left, 1, width, kStripHeight);
    Label1->setGeometry(0, 0, width, kStripHeight);
    TransparentImage->setGeometry(left, 1 + kStripHeight, width, kImageHeight);
    if (!shown.isNull())
        TransparentImage->SetImage(shown);
    TransparentImage->Update();

    MoveToDesktopCentre();
    picked_ = &picked;
    exec();
    picked_ = nullptr;
}

bool TTransparentForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TransparentImage &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonRelease)
            TransparentImageMouseUp(mouse->button(), at.x(), at.y());
        else
            TransparentImageMouseDown(mouse->button(), at.x(), at.y());
        return true;  // the view's own dragging has nothing to move here
    }
    return TFramelessForm::eventFilter(watched, event);
}

void TTransparentForm::TransparentImageMouseDown(Qt::MouseButton, int x, int y) {
    const QImage& image = TransparentImage->Image();
    // The view holds the image at its top-left corner at full size, so its points are pixels;
    // a press beside a narrow image, or on the emptied view, reads nothing.
    if (!picked_ || TransparentImage->IsEmpty() || !image.valid(x, y))
        return;
    const QRgb pixel = image.pixel(x, y);
    *picked_ = TRGB{static_cast<uint8_t>(qBlue(pixel)), static_cast<uint8_t>(qGreen(pixel)),
                    static_cast<uint8_t>(qRed(pixel))};
}

void TTransparentForm::TransparentImageMouseUp(Qt::MouseButton, int, int) {
    if (isVisible())
        done(1);
}

}  // namespace kn
