#include "widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <new>

#include "codec/QtBitmap.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "platform/bitmap/Geometry.h"
#include "platform/bitmap/Resample.h"

namespace kn {

TImageView::TImageView(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
    // Clear fills its 1 x 1 placeholder with background_, so it relies on the member initialisers
    // already being in place.
    Clear();
}

namespace {

// A scaled copy larger than this is not kept: the view then scales while it paints.
constexpr qint64 kMaxScaledPixels = qint64{40} << 20;

}  // namespace

void TImageView::SetImage(const QImage& image) {
    image_ = image;
    fullSize_ = image.size();
    loadFull_ = nullptr;
    turns_ = 0;
    ImageChanged();
    Fit();
    update();
}

void TImageView::SetImage(const QImage& standIn, QSize fullSize, std::function<QImage()> loadFull) {
    if (!loadFull || standIn.size() == fullSize) {
        SetImage(standIn);
        return;
    }
    if (standIn.isNull() || fullSize.isEmpty()) {
        SetImage(loadFull());
        return;
    }
    image_ = standIn;
    fullSize_ = fullSize;
    loadFull_ = std::move(loadFull);
    turns_ = 0;
    ImageChanged();
    Fit();
    update();
}

void TImageView::Clear() {
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(background_);
    fullSize_ = image_.size();
    loadFull_ = nullptr;
    turns_ = 0;
    ImageChanged();
    update();
}

const QImage& TImageView::Image() const {
    LoadFull();
    return image_;
}

void TImageView::LoadFull() const {
    if (!loadFull_)
        return;
    QImage full = loadFull_();
    if (full.isNull())
        throw Error("The picture could not be decoded");
    if (turns_ != 0) {
        TImageBitmap pixels = BitmapFromQImage(full);
        for (int turn = 0; turn < turns_; ++turn)
            kn::RotateRight(pixels);
        full = QImageFromBitmap(pixels);
    }
    image_ = std::move(full);
    fullSize_ = image_.size();
    loadFull_ = nullptr;
    // The pan and the zoom stay: the full picture is drawn where the stand-in was.
    bitmap_.reset();
    scaled_ = QImage();
    scaledFor_ = QSize();
}

QSize TImageView::FitBox() const {
    // A hidden child may not have its final size yet, so its window bounds the room; a top-level
    // view uses its own size even while hidden.
    if (isVisible() || window() == this)
        return size();
    return window()->size();
}

void TImageView::ImageChanged() {
    bitmap_.reset();
    scaled_ = QImage();
    scaledFor_ = QSize();
    pan_ = QPointF();
    dragFrom_.reset();
}

void TImageView::RotateLeft() {
    if (IsEmpty())
        return;
    TImageBitmap pixels = BitmapFromQImage(image_);
    kn::RotateLeft(pixels);
    image_ = QImageFromBitmap(pixels);
    // A left turn counts as three right turns, so turns_ needs only one direction.
    Turned(3);
    ImageChanged();
    Update();
}

void TImageView::RotateRight() {
    if (IsEmpty())
        return;
    TImageBitmap pixels = BitmapFromQImage(image_);
    kn::RotateRight(pixels);
    image_ = QImageFromBitmap(pixels);
    Turned(1);
    ImageChanged();
    Update();
}

void TImageView::Turned(int quarterTurnsRight) {
    if (loadFull_) {
        // Modulo 4 keeps turns_ in 0..3 (2 + 3 gives 1); each quarter turn swaps the full
        // picture's width and height without its pixels being at hand.
        turns_ = (turns_ + quarterTurnsRight) % 4;
        fullSize_.transpose();
    } else {
        fullSize_ = image_.size();
    }
}

const TImageBitmap* TImageView::CurrentImage() const {
    if (IsEmpty())
        return nullptr;
    LoadFull();
    // Converted once and kept until ImageChanged or LoadFull resets bitmap_, and the returned
    // pointer is valid only until then.
    if (!bitmap_)
        bitmap_ = BitmapFromQImage(image_);
    return &*bitmap_;
}

bool TImageView::IsEmpty() const {
    if (loadFull_)
        return false;
    return image_.isNull() || (image_.width() == 1 && image_.height() == 1);
}

void TImageView::SetBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void TImageView::SetWallpaper(const QPixmap& tile) {
    wallpaper_ = tile;
    update();
}

void TImageView::SetAutoFit(bool on) {
    autoFit_ = on;
    Update();
}

void TImageView::SetZoom(double percent) {
    // The negated test also refuses NaN, which fails every comparison.
    if (!(percent > 0))
        return;
    zoom_ = percent;
    // Re-clamped because a smaller zoom shrinks the room the image may move in.
    pan_ = ClampPan(pan_);
    // Showing more than a stand-in holds needs the full pixels; fetched here, a failure reaches
    // the command that zoomed.
    if (loadFull_ && !StandInServes())
        LoadFull();
    update();
}

void TImageView::Update() {
    Fit();
    update();
}

void TImageView::Fit() {
    if (!autoFit_ || IsEmpty() || width() <= 0 || height() <= 0)
        return;
    zoom_ = 100.0 *
            std::min(double(width()) / fullSize_.width(), double(height()) / fullSize_.height());
}

void TImageView::resizeEvent(QResizeEvent*) {
    Fit();
    // A new view size changes how far the image may be moved.
    pan_ = ClampPan(pan_);
}

QSizeF TImageView::ShownSize() const {
    return QSizeF(fullSize_) * (zoom_ / 100.0);
}

QSize TImageView::ShownPixels() const {
    const QSizeF shown = ShownSize();
    // For example, 4000 x 3000 at 20 percent gives 800 x 600.
    return {std::max(1, int(std::lround(shown.width()))),
            std::max(1, int(std::lround(shown.height())))};
}

bool TImageView::StandInServes() const {
    const QSize shown = ShownPixels();
    return shown.width() <= image_.width() && shown.height() <= image_.height();
}

// The image moves only along a side where it is larger than the view, and never so far that
// the view shows past its edge.
QPointF TImageView::ClampPan(QPointF pan) const {
    const QSizeF shown = ShownSize();
    // The allowed shift is half the overhang: a 1200-wide image in an 800-wide view may move 200
    // pixels either way, and a narrower image gets 0 and stays centred.
    const double spareX = std::max(0.0, (shown.width() - width()) / 2);
    const double spareY = std::max(0.0, (shown.height() - height()) / 2);
    return {std::clamp(pan.x(), -spareX, spareX), std::clamp(pan.y(), -spareY, spareY)};
}

void TImageView::PrepareScaled() {
    const QSize size = ShownPixels();
    if (loadFull_ && !StandInServes()) {
        // Grown past the stand-in (a larger window): the full pixels, or the stand-in enlarged
        // when they cannot be had, which a paint has no one to tell.
        try {
            LoadFull();
        } catch (const Error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    // At exactly the image's size no copy is needed, and above kMaxScaledPixels paintEvent scales
    // image_ while drawing.
    if (size == image_.size() || qint64(size.width()) * size.height() > kMaxScaledPixels) {
        scaled_ = QImage();
        scaledFor_ = QSize();
        return;
    }
    // The kept copy is reused as long as the shown pixel size is unchanged.
    if (size == scaledFor_ && !scaled_.isNull())
        return;
    // Kept in the format the screen paints fastest, so a repaint is a plain copy.
    const QImage scaled = QImageFromBitmap(
        Resample(BitmapFromQImage(image_), size.width(), size.height(), rfLanczos3));
    scaled_ = scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    scaledFor_ = size;
    // scaleCount_ counts rebuilds of the scaled copy.
    ++scaleCount_;
}

QRectF TImageView::ShownRect() const {
    const QSizeF shown = ShownSize();
    // The image is centred in the view and then shifted by pan_.
    return QRectF((width() - shown.width()) / 2 + pan_.x(),
                  (height() - shown.height()) / 2 + pan_.y(), shown.width(), shown.height());
}

void TImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A wallpaper takes precedence over the background colour.
    if (!wallpaper_.isNull())
        painter.drawTiledPixmap(rect(), wallpaper_);
    else
        painter.fillRect(rect(), background_);
    if (!IsEmpty()) {
        PrepareScaled();
        const QRectF target = ShownRect();
        if (!scaled_.isNull()) {
            painter.drawImage(target.topLeft(), scaled_);
        } else {
            // Smoothing is used only when shrinking, so enlarged pixels are drawn as hard blocks.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
            painter.drawImage(target, image_);
        }
    }
    if (DrawBackBuffer) {
        // Saving and restoring keeps the callback's changes to the painter from lasting beyond it.
        painter.save();
        DrawBackBuffer(painter);
        painter.restore();
    }
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !IsEmpty())
        dragFrom_ = event->position() - pan_;
    QWidget::mousePressEvent(event);
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    // Moves are ignored if no press started in the view or the left button is no longer held.
    if (!dragFrom_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF pan = ClampPan(event->position() - *dragFrom_);
    // A repaint happens only when clamping leaves an actual change.
    if (pan != pan_) {
        pan_ = pan;
        update();
    }
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragFrom_.reset();
    QWidget::mouseReleaseEvent(event);
}

void TImageView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // The wheel event is ignored so that it passes on to the parent widget.
    if (autoFit_ || delta == 0 || IsEmpty() || !WheelZoom) {
        event->ignore();
        return;
    }
    event->accept();
    // A negative delta means the wheel was turned towards the user.
    const bool towardsUser = delta < 0;
    // angleDelta is in eighths of a degree and 120 is one notch, so 360 gives three steps, and a
    // smaller high-resolution delta still gives one.
    for (int notch = 0; notch < std::max(1, std::abs(delta) / 120); ++notch) {
        const std::optional<double> next = WheelZoom(zoom_, towardsUser);
        // WheelZoom returning none stops the remaining notches.
        if (!next)
            return;
        // The signal goes out before SetZoom, so listeners see the new zoom while Zoom() still
        // holds the old one.
        if (towardsUser)
            emit ZoomIn(*next);
        else
            emit ZoomOut(*next);
        // A zoom past a stand-in decodes the full pixels; a failure is reported here, where
        // no command is there to report it.
        if (!RunGuarded([&] { SetZoom(*next); }))
            return;
    }
}

}  // namespace kn
