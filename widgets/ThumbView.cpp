/*
 * The view reads counts, thumbnails and captions from its source on each use and keeps only the
 * selection, the view position and a cache of thumbnails reduced to the current picture box.
 * Changes that can move the content's end go through SetViewY, which clamps against the geometry
 * built from the layout, the widget size and the image count. Painting lays out each cell from
 * that geometry, draws its background, selection frame, picture and captions, then the insertion
 * line on top.
 */
#include "widgets/ThumbView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "platform/base/Error.h"
#include "widgets/ElideText.h"
#include "widgets/ThumbReduce.h"

namespace kn {

TThumbView::TThumbView(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
    // Strong focus lets clicks and Tab give the view the keyboard, which keyPressEvent needs for
    // scrolling.
    setFocusPolicy(Qt::StrongFocus);
    // Sets the caption band heights from the default fonts, so the first layout already leaves
    // room for text.
    UpdateTextHeights();
}

TThumbView::~TThumbView() = default;

void TThumbView::SetSelectionColor(const QColor& color) {
    selectionColor_ = color;
    update();
}

void TThumbView::SetWallpaper(const QPixmap& tile) {
    wallpaper_ = tile;
    update();
}

void TThumbView::SetCellBackground(bool on) {
    cellBackground_ = on;
    update();
}

void TThumbView::SetTopTextFont(const QFont& font) {
    topFont_ = font;
    UpdateTextHeights();
}

void TThumbView::SetBottomTextFont(const QFont& font) {
    bottomFont_ = font;
    UpdateTextHeights();
}

void TThumbView::UpdateTextHeights() {
    layout_.topTextHeight = QFontMetrics(topFont_).height();
    layout_.bottomTextHeight = QFontMetrics(bottomFont_).height();
    update();
}

void TThumbView::SetSource(const IThumbSource* source) {
    source_ = source;
    // Resetting drops the cached reductions of the old source's thumbnails, the selection and the
    // view position.
    ImagesCleared();
}

StripGeometry TThumbView::Geometry() const {
    StripGeometry geometry = layout_;
    geometry.clientWidth = width();
    geometry.clientHeight = height();
    geometry.count = ImageCount();
    return geometry;
}

void TThumbView::CheckIndex(int index) const {
    if (index < 0 || index >= ImageCount())
        throw Error("Image index " + std::to_string(index) + " out of range (" +
                    std::to_string(ImageCount()) + " images)");
}

QImage TThumbView::Thumbnail(int index) const {
    CheckIndex(index);
    return source_->ThumbImage(index);
}

QImage TThumbView::Bitmap(int index) const {
    CheckIndex(index);
    // With istNormal this goes to the source's full image, which may raise kn::Error.
    return storeType_ == TStoreType::istNormal ? source_->FullImage(index)
                                               : source_->ThumbImage(index);
}

QSize TThumbView::ImageSize(int index) const {
    CheckIndex(index);
    return source_->FullSize(index);
}

const TImageParams& TThumbView::Params(int index) const {
    CheckIndex(index);
    return source_->Record(index);
}

QString TThumbView::TopText(int index) const {
    CheckIndex(index);
    return source_->TopCaption(index);
}

QString TThumbView::BottomText(int index) const {
    CheckIndex(index);
    return source_->BottomCaption(index);
}

void TThumbView::ImageRemoved(int index) {
    // Removing image 2 while image 5 is selected keeps the selection on the same picture, now
    // index 4.
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    // Re-clamps the position, since fewer images may end the content above it.
    SetViewY(viewY_);
    update();
}

void TThumbView::ImagesCleared() {
    shown_.clear();
    selected_ = -1;
    viewY_ = 0;
    update();
}

void TThumbView::ImagesChanged() {
    update();
}

void TThumbView::SetSelectedImage(int index) {
    // Any index outside the images clears the selection instead of raising.
    selected_ = (index >= 0 && index < ImageCount()) ? index : -1;
    update();
}

void TThumbView::DeselectAll() {
    selected_ = -1;
    update();
}

void TThumbView::SetViewY(int y) {
    viewY_ = Geometry().ClampViewY(y);
    update();
}

int TThumbView::MaxViewY() const {
    return Geometry().MaxViewY();
}

int TThumbView::ImageAt(const QPoint& point) const {
    return Geometry().CellAt(point.x(), point.y(), viewY_);
}

void TThumbView::SetInsertionLine(const std::optional<QLine>& line, const QColor& color,
                                  int width) {
    line_ = line;
    lineColor_ = color;
    lineWidth_ = width;
    update();
}

void TThumbView::resizeEvent(QResizeEvent*) {
    // A new width can change the column count and a new height the maximum position, so the
    // position is clamped again before listeners hear of the resize.
    SetViewY(viewY_);
    emit Resized();
}

void TThumbView::mousePressEvent(QMouseEvent* event) {
    // Focus is taken on every press, even one that selects nothing.
    setFocus(Qt::MouseFocusReason);
    const int index = ImageAt(event->position().toPoint());
    // Presses outside any image, with other buttons or with mouse selection off go to QWidget's
    // default handling.
    if (index < 0 || event->button() != Qt::LeftButton || !mouseSelect_) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Pressing the image already selected selects nothing anew.
    if (index == selected_)
        return;
    SetSelectedImage(index);
    emit ImageSelect(index);
}

void TThumbView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseMoved(at.x(), at.y(), event->buttons());
}

void TThumbView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseReleased(event->button(), at.x(), at.y());
}

void TThumbView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    emit MouseWheel(delta);
    // One notch (120) away from the user scrolls up by 120 pixels; ViewChange is sent even when
    // clamping left the position where it was.
    SetViewY(viewY_ - delta);
    event->accept();
    emit ViewChange(0);
}

void TThumbView::keyPressEvent(QKeyEvent* event) {
    // Up and Down move by one cell pitch (130 with the defaults), Page Up and Page Down by the
    // widget's height.
    const int row = layout_.CellHeight() + layout_.vertBorder;
    int target = viewY_;
    switch (event->key()) {
        case Qt::Key_Up:
            target = viewY_ - row;
            break;
        case Qt::Key_Down:
            target = viewY_ + row;
            break;
        case Qt::Key_PageUp:
            target = viewY_ - height();
            break;
        case Qt::Key_PageDown:
            target = viewY_ + height();
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = MaxViewY();
            break;
        default:
            // Other keys go to QWidget and send no ViewChange.
            QWidget::keyPressEvent(event);
            return;
    }
    SetViewY(target);
    emit ViewChange(0);
}

const QImage& TThumbView::Shown(int index, QSize box) const {
    // A new picture box size makes every cached reduction the wrong size, so the cache starts
    // over.
    if (box != shownBox_) {
        shown_.clear();
        shownBox_ = box;
    }
    const QImage thumbnail = source_->ThumbImage(index);
    // Thumbnails that were replaced or went leave their reduced copies behind; they are
    // dropped once there are clearly more than the images.
    if (shown_.size() > static_cast<size_t>(2 * ImageCount() + 16))
        shown_.clear();
    // Keyed by the stored thumbnail's cache key, so an unchanged thumbnail is reduced once per box
    // size even when indices shift; the returned reference stays valid until a later call clears
    // the map.
    auto [at, added] = shown_.try_emplace(thumbnail.cacheKey());
    if (added)
        at->second = ReduceToThumbnail(thumbnail, box.width(), box.height());
    return at->second;
}

void TThumbView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!wallpaper_.isNull())
        painter.drawTiledPixmap(rect(), wallpaper_);
    else
        painter.fillRect(rect(), palette().window());
    const StripGeometry geometry = Geometry();
    const QFontMetrics topMetrics(topFont_);
    const QFontMetrics bottomMetrics(bottomFont_);
    for (int i = 0; i < ImageCount(); ++i) {
        const CellBox cell = geometry.Cell(i, viewY_);
        const QRect cellRect(cell.x, cell.y, cell.width, cell.height);
        // Cells outside the area being repainted are skipped.
        if (!cellRect.intersects(event->rect()))
            continue;
        if (cellBackground_)
            painter.fillRect(cellRect, palette().base());
        if (i == selected_) {
            painter.setPen(QPen(selectionColor_, 3));
            // The frame is drawn around the cell's edge, in the border beside it.
            painter.drawRect(cellRect.adjusted(-2, -2, 1, 1));
        }
        const CellBox box = geometry.ThumbBox(i, viewY_);
        const QImage& picture = Shown(i, QSize(box.width, box.height));
        if (!picture.isNull()) {
            // Centred in its box: a 120 x 60 picture in a 120 x 88 box starts 14 pixels down.
            const QRect imageRect(box.x + (box.width - picture.width()) / 2,
                                  box.y + (box.height - picture.height()) / 2, picture.width(),
                                  picture.height());
            painter.drawImage(imageRect, picture);
            painter.setPen(QColor(0, 0, 0, 160));
            // A translucent outline one pixel outside the picture.
            painter.drawRect(imageRect.adjusted(-1, -1, 0, 0));
        }
        // Captions are drawn straight on the wallpaper, without a fill of their own, and cut at
        // their end when they are wider than the cell.
        painter.setPen(palette().windowText().color());
        const CellBox top = geometry.TopTextBox(i, viewY_);
        painter.setFont(topFont_);
        painter.drawText(QRect(top.x, top.y, top.width, top.height),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         ElideAtEnd(source_->TopCaption(i), topMetrics, top.width));
        const CellBox bottom = geometry.BottomTextBox(i, viewY_);
        painter.setFont(bottomFont_);
        painter.drawText(QRect(bottom.x, bottom.y, bottom.width, bottom.height),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         ElideAtEnd(source_->BottomCaption(i), bottomMetrics, bottom.width));
    }
    // Drawn last so the insertion line lies over thumbnails and captions.
    if (line_) {
        painter.setPen(QPen(lineColor_, lineWidth_));
        painter.drawLine(*line_);
    }
}

}  // namespace kn
