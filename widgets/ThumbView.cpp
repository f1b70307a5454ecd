#include "widgets/ThumbView.h"

#include "widgets/CodecDecode.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "platform/base/Error.h"
#include "widgets/ElideText.h"
#include "widgets/ThumbReduce.h"

namespace kn {

struct TThumbView::Item {
    QImage thumbnail;
    QByteArray encoded;     // the image as it came, when it came encoded
    TEncodedSource source;  // where the encoded bytes are kept instead, if anywhere
    TDecodeFunction decode;
    QImage full;  // decoded pixels (istNormal), filled on demand from `encoded`
    QSize size;
    QString topText;
    QString bottomText;
    TImageParams params;
    // The thumbnail as drawn: reduced once to the picture box of its cell.
    mutable QImage shown;
    mutable QSize shownBox;
};

TThumbView::TThumbView(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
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

TThumbView::Item& TThumbView::At(int index) const {
    if (index < 0 || index >= ImageCount())
        throw Error("Image index " + std::to_string(index) + " out of range (" +
                    std::to_string(ImageCount()) + " images)");
    return *items_[static_cast<size_t>(index)];
}

int TThumbView::AppendImage(const QImage& image) {
    auto item = std::make_unique<Item>();
    item->thumbnail = ReduceToThumbnail(image, layout_.thumbWidth, layout_.thumbHeight);
    item->size = image.size();
    if (storeType_ == TStoreType::istNormal)
        item->full = image;
    items_.push_back(std::move(item));
    update();
    return ImageCount() - 1;
}

int TThumbView::AppendEncoded(const QByteArray& encoded, TImageFormat format) {
    TDecodeFunction decode = CodecDecodeFunction(format, "image");
    const QImage image = decode(encoded);
    // The pixels are dropped now and decoded again when they are asked for.
    return AppendPrepared(ReduceToThumbnail(image, layout_.thumbWidth, layout_.thumbHeight),
                          image.size(), encoded, std::move(decode));
}

int TThumbView::AppendPrepared(const QImage& thumbnail, QSize size, const QByteArray& encoded,
                               TDecodeFunction decode) {
    if (storeType_ == TStoreType::istNormal && (encoded.isEmpty() || !decode))
        throw Error("An encoded image without its bytes or decoder cannot be stored");
    auto item = std::make_unique<Item>();
    item->thumbnail = thumbnail;
    item->size = size;
    if (storeType_ == TStoreType::istNormal) {
        item->encoded = encoded;
        item->decode = std::move(decode);
    }
    items_.push_back(std::move(item));
    update();
    return ImageCount() - 1;
}

int TThumbView::AppendFromSource(const QImage& thumbnail, QSize size, TEncodedSource source,
                                 TDecodeFunction decode) {
    if (storeType_ == TStoreType::istNormal && (!source || !decode))
        throw Error("An encoded image without its source or decoder cannot be stored");
    auto item = std::make_unique<Item>();
    item->thumbnail = thumbnail;
    item->size = size;
    if (storeType_ == TStoreType::istNormal) {
        item->source = std::move(source);
        item->decode = std::move(decode);
    }
    items_.push_back(std::move(item));
    update();
    return ImageCount() - 1;
}

void TThumbView::RemoveImage(int index) {
    Forget(&At(index));
    items_.erase(items_.begin() + index);
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    SetViewY(viewY_);
    update();
}

void TThumbView::Clear() {
    decoded_.clear();
    items_.clear();
    selected_ = -1;
    viewY_ = 0;
    update();
}

void TThumbView::MoveImage(int from, int to) {
    At(from);
    if (to < 0)
        At(to);
    to = std::min(to, ImageCount() - 1);
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
    update();
}

QImage TThumbView::Thumbnail(int index) const {
    return At(index).thumbnail;
}

void TThumbView::SetThumbnail(int index, const QImage& image) {
    Item& item = At(index);
    item.thumbnail = ReduceToThumbnail(image, layout_.thumbWidth, layout_.thumbHeight);
    item.shownBox = QSize();
    update();
}

QImage TThumbView::Bitmap(int index) const {
    Item& item = At(index);
    if (storeType_ != TStoreType::istNormal)
        return item.thumbnail;
    if (!item.decode)
        return item.full;
    Forget(&item);
    if (item.full.isNull())
        item.full = item.decode(item.source ? item.source() : item.encoded);
    if (item.full.isNull())
        throw Error("The stored image could not be decoded");
    decoded_.push_front(&item);
    while (decoded_.size() > 1 && DecodedBytes() > decodeBudget_) {
        decoded_.back()->full = QImage();
        decoded_.pop_back();
    }
    return item.full;
}

qint64 TThumbView::DecodedBytes() const {
    qint64 bytes = 0;
    for (const Item* item : decoded_)
        bytes += item->full.sizeInBytes();
    return bytes;
}

void TThumbView::Forget(Item* item) const {
    decoded_.remove(item);
}

QByteArray TThumbView::EncodedBytes(int index) const {
    const Item& item = At(index);
    return item.source ? item.source() : item.encoded;
}

QSize TThumbView::ImageSize(int index) const {
    return At(index).size;
}

TImageParams& TThumbView::Params(int index) const {
    return At(index).params;
}

QString TThumbView::TopText(int index) const {
    return At(index).topText;
}

QString TThumbView::BottomText(int index) const {
    return At(index).bottomText;
}

void TThumbView::SetTopText(int index, const QString& text) {
    At(index).topText = text;
    update();
}

void TThumbView::SetBottomText(int index, const QString& text) {
    At(index).bottomText = text;
    update();
}

void TThumbView::SetSelectedImage(int index) {
    selected_ = (index >= 0 && index < ImageCount()) ? index : -1;
    update();
}

void TThumbView::DeselectAll() {
    selected_ = -1;
    update();
}

void TThumbView::SetViewY(int y) {
    viewY_ = layout_.ClampViewY(y, ImageCount(), width(), height());
    update();
}

int TThumbView::MaxViewY() const {
    return layout_.MaxViewY(ImageCount(), width(), height());
}

int TThumbView::ImageAt(const QPoint& point) const {
    return layout_.IndexAt(point.x(), point.y(), ImageCount(), width(), viewY_);
}

void TThumbView::SetInsertionLine(const std::optional<QLine>& line, const QColor& color,
                                  int width) {
    line_ = line;
    lineColor_ = color;
    lineWidth_ = width;
    update();
}

void TThumbView::resizeEvent(QResizeEvent*) {
    SetViewY(viewY_);
    emit Resized();
}

void TThumbView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const int index = ImageAt(event->position().toPoint());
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
    SetViewY(viewY_ - delta);
    event->accept();
    emit ViewChange(0);
}

void TThumbView::keyPressEvent(QKeyEvent* event) {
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
            QWidget::keyPressEvent(event);
            return;
    }
    SetViewY(target);
    emit ViewChange(0);
}

const QImage& TThumbView::Shown(const Item& item, QSize box) const {
    if (item.shownBox != box) {
        item.shown = ReduceToThumbnail(item.thumbnail, box.width(), box.height());
        item.shownBox = box;
    }
    return item.shown;
}

void TThumbView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!wallpaper_.isNull())
        painter.drawTiledPixmap(rect(), wallpaper_);
    else
        painter.fillRect(rect(), palette().window());
    const int clientWidth = width();
    const QFontMetrics topMetrics(topFont_);
    const QFontMetrics bottomMetrics(bottomFont_);
    for (int i = 0; i < ImageCount(); ++i) {
        const CellBox cell = layout_.Cell(i, clientWidth, viewY_);
        const QRect cellRect(cell.x, cell.y, cell.width, cell.height);
        if (!cellRect.intersects(event->rect()))
            continue;
        const Item& item = *items_[static_cast<size_t>(i)];
        if (cellBackground_)
            painter.fillRect(cellRect, palette().base());
        if (i == selected_) {
            painter.setPen(QPen(selectionColor_, 3));
            painter.drawRect(cellRect.adjusted(-2, -2, 1, 1));
        }
        const CellBox box = layout_.ThumbBox(i, clientWidth, viewY_);
        const QImage& picture = Shown(item, QSize(box.width, box.height));
        if (!picture.isNull()) {
            const QRect imageRect(box.x + (box.width - picture.width()) / 2,
                                  box.y + (box.height - picture.height()) / 2, picture.width(),
                                  picture.height());
            painter.drawImage(imageRect, picture);
            painter.setPen(QColor(0, 0, 0, 160));
            painter.drawRect(imageRect.adjusted(-1, -1, 0, 0));
        }
        // Captions are drawn straight on the wallpaper, without a fill of their own, and cut at
        // their end when they are wider than the cell.
        painter.setPen(palette().windowText().color());
        const CellBox top = layout_.TopTextBox(i, clientWidth, viewY_);
        painter.setFont(topFont_);
        painter.drawText(QRect(top.x, top.y, top.width, top.height),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         ElideAtEnd(item.topText, topMetrics, top.width));
        const CellBox bottom = layout_.BottomTextBox(i, clientWidth, viewY_);
        painter.setFont(bottomFont_);
        painter.drawText(QRect(bottom.x, bottom.y, bottom.width, bottom.height),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         ElideAtEnd(item.bottomText, bottomMetrics, bottom.width));
    }
    if (line_) {
        painter.setPen(QPen(lineColor_, lineWidth_));
        painter.drawLine(*line_);
    }
}

}  // namespace kn
