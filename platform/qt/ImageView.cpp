/*
 * Paints one image centred over a tiled wallpaper or the background colour, scaled by a zoom
 * percent that Fit recomputes from the widget's size while auto-fit is on. The bitmap for the
 * parameter record is converted only when CurrentImage asks, and dropped whenever the image
 * changes.
 */
#include "platform/qt/ImageView.h"

#include <QPainter>
#include <algorithm>

#include "platform/qt/BitmapConvert.h"

namespace kn {

TImageView::TImageView(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
    // Starts empty, with the placeholder image.
    Clear();
}

void TImageView::SetImage(const QImage& image) {
    image_ = image;
    // The cached bitmap belongs to the old image.
    bitmap_.reset();
    Fit();
    update();
}

void TImageView::Clear() {
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(background_);
    bitmap_.reset();
    update();
}

const TImageBitmap* TImageView::CurrentImage() const {
    if (IsEmpty())
        return nullptr;
    if (!bitmap_)
        bitmap_ = ToImageBitmap(image_);
    return &*bitmap_;
}

bool TImageView::IsEmpty() const {
    // A real 1 x 1 image thus counts as empty too.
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
    // The negated test also refuses NaN.
    if (!(percent > 0))
        return;
    zoom_ = percent;
    update();
}

void TImageView::Update() {
    Fit();
    update();
}

void TImageView::Fit() {
    if (!autoFit_ || IsEmpty() || width() <= 0 || height() <= 0)
        return;
    // View 800 x 600, image 1600 x 800: min(0.5, 0.75) gives a zoom of 50.
    zoom_ = 100.0 * std::min(double(width()) / image_.width(), double(height()) / image_.height());
}

void TImageView::resizeEvent(QResizeEvent*) {
    Fit();
}

void TImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!wallpaper_.isNull())
        painter.drawTiledPixmap(rect(), wallpaper_);
    else
        painter.fillRect(rect(), background_);
    if (IsEmpty())
        return;
    const QSizeF shown = QSizeF(image_.size()) * (zoom_ / 100.0);
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2,
                        shown.width(), shown.height());
    // Smooth filtering only while shrinking; enlarged pixels stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    painter.drawImage(target, image_);
}

}  // namespace kn
