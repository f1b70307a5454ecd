/*
 * Paints a panel. Its background is a tiled wallpaper, else a top-to-bottom gradient, else a plain
 * colour, and over it come an optional one-pixel border, an icon, a caption and a sizing grip.
 * Every setter stores its value and calls update, and the caption setters also invalidate the
 * layout because CaptionSize depends on them. Painting, eliding and tooltips all measure the
 * caption in the room CaptionRect gives. Mouse events are accepted, so they stop at the panel
 * instead of reaching its parent.
 */
#include "widgets/Panel.h"

#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "widgets/ElideText.h"

namespace kn {

TPanel::TPanel(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setObjectName(objectName);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void TPanel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TPanel::SetGradient(const QColor& top, const QColor& bottom) {
    gradient_ = std::make_pair(top, bottom);
    update();
}

void TPanel::SetWallpaper(const QPixmap& tile) {
    wallpaper_ = tile;
    update();
}

void TPanel::SetBorderColor(const QColor& color) {
    border_ = color;
    update();
}

void TPanel::SetCaption(const QString& caption, Qt::Alignment alignment, int margin) {
    caption_ = caption;
    alignment_ = alignment;
    margin_ = margin;
    if (layout())
        layout()->invalidate();
    update();
}

void TPanel::SetCaptionWraps(bool wraps) {
    wraps_ = wraps;
    if (layout())
        layout()->invalidate();
    update();
}

QSize TPanel::CaptionSize(int width) const {
    // A border takes one pixel on each side, two in total.
    const int border = border_ ? 2 : 0;
    const int icon = icon_.isNull() ? 0 : icon_.width() + 2;
    // Right alignment reserves the margin on both sides, other alignments only on the left.
    const int margins = (alignment_ & Qt::AlignRight) ? 2 * margin_ : margin_;
    QSize text(0, 0);
    if (!caption_.isEmpty() && wraps_ && width > 0) {
        // Wrapped text is measured in the width left after the border, margins and icon, and at
        // least 1: a width of 200 with a border, margin 4 and a 16-wide icon gives 200 - 2 - 4 -
        // 18 = 176.
        const int room = std::max(width - border - margins - icon, 1);
        text = fontMetrics()
                   .boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX),
                                 int(alignment_) | Qt::TextWordWrap, caption_)
                   .size();
    } else if (!caption_.isEmpty()) {
        text = fontMetrics().size(Qt::TextSingleLine, caption_);
    }
    // The height is the taller of the text and the icon, plus the border: a 14-high line beside a
    // 16-high icon with a border gives 18.
    return QSize(border + margins + icon + text.width(),
                 border + std::max(text.height(), icon_.height()));
}

void TPanel::SetCaptionColor(const QColor& color) {
    captionColor_ = color;
    update();
}

void TPanel::SetIcon(const QPixmap& icon) {
    icon_ = icon;
    update();
}

void TPanel::SetSizeGrip(bool on) {
    sizeGrip_ = on;
    update();
}

void TPanel::SetElidedCaption(bool on) {
    elided_ = on;
    update();
}

QRect TPanel::CaptionRect() const {
    QRect inner = rect();
    if (border_)
        inner.adjust(1, 1, -1, -1);
    QRect text = inner;
    // The text starts after the margin and after the icon with a 2-pixel gap.
    text.setLeft(inner.left() + margin_ + (icon_.isNull() ? 0 : icon_.width() + 2));
    // The right edge is pulled in by the margin for right-aligned or elided text, so eliding
    // measures the room the text is actually drawn in.
    if ((alignment_ & Qt::AlignRight) || elided_)
        text.setRight(inner.right() - margin_);
    return text;
}

QString TPanel::ShownCaption() const {
    if (!elided_)
        return caption_;
    return ElideAtEnd(caption_, QFontMetrics(font()), CaptionRect().width());
}

QString TPanel::ToolTipText() const {
    // The full caption becomes the tooltip only when eliding cut it; otherwise the widget's own
    // tooltip is used.
    return ShownCaption() == caption_ ? toolTip() : caption_;
}

bool TPanel::event(QEvent* event) {
    // Only elided panels answer tooltips themselves.
    if (elided_ && event->type() == QEvent::ToolTip)
        return AnswerToolTip(event, ToolTipText(), this);
    return QWidget::event(event);
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resized();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    if (!wallpaper_.isNull()) {
        painter.drawTiledPixmap(all, wallpaper_);
    } else if (gradient_) {
        QLinearGradient fill(all.topLeft(), all.bottomLeft());
        fill.setColorAt(0, gradient_->first);
        fill.setColorAt(1, gradient_->second);
        painter.fillRect(all, fill);
    } else if (color_) {
        painter.fillRect(all, *color_);
    }
    QRect inner = all;
    if (border_) {
        painter.setPen(*border_);
        // The rectangle is shrunk at the right and bottom so that a one-pixel outline stays within
        // the widget.
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        inner = all.adjusted(1, 1, -1, -1);
    }
    if (!icon_.isNull()) {
        // The icon is centred vertically in the inner area.
        const int top = inner.top() + (inner.height() - icon_.height()) / 2;
        painter.drawPixmap(inner.left() + margin_, top, icon_);
    }
    if (!caption_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(captionColor_);
        // Wrapping captions are drawn whole, and single-line captions are drawn as ShownCaption
        // cut them.
        painter.drawText(CaptionRect(),
                         int(alignment_) | (wraps_ ? Qt::TextWordWrap : Qt::TextSingleLine),
                         wraps_ ? caption_ : ShownCaption());
    }
    if (sizeGrip_) {
        // Three diagonal ridges, as the desktop's own sizing grips draw them.
        const QPoint corner = all.bottomRight();
        for (int i = 0; i < 3; ++i) {
            // The ridges start 4, 8 and 12 pixels from the corner, each a light line with a dark
            // one beside it, one pixel nearer the corner.
            const int d = 4 + 4 * i;
            painter.setPen(QColor(255, 255, 255, 180));
            painter.drawLine(corner.x() - d, corner.y() - 1, corner.x() - 1, corner.y() - d);
            painter.setPen(QColor(0, 0, 0, 120));
            painter.drawLine(corner.x() - d + 1, corner.y() - 1, corner.x() - 1,
                             corner.y() - d + 1);
        }
    }
}

}  // namespace kn
