/*
 * Paints a flat button from its glyph, caption, fill colour and hover colour, drawing a frame when
 * it is pressed, checked or hovered. ContentSize measures the same layout that paintEvent draws.
 */
#include "widgets/SpeedButton.h"

#include <QPainter>
#include <algorithm>

namespace kn {

TSpeedButton::TSpeedButton(QWidget* parent, const QString& objectName) : QAbstractButton(parent) {
    setObjectName(objectName);
    // Clicking it never takes the focus away from the widget being worked on.
    setFocusPolicy(Qt::NoFocus);
    // Hover events make the widget repaint when the pointer enters or leaves, which the hover
    // frame and hover colour rely on.
    setAttribute(Qt::WA_Hover);
}

void TSpeedButton::SetGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    update();
}

void TSpeedButton::SetCaptionLayout(Qt::Alignment alignment, int margin) {
    alignment_ = alignment;
    margin_ = margin;
    update();
}

void TSpeedButton::SetCaptionColor(const QColor& color) {
    captionColor_ = color;
    update();
}

void TSpeedButton::SetHoverColor(const QColor& color) {
    hoverColor_ = color;
    update();
}

void TSpeedButton::SetColor(const QColor& color) {
    color_ = color;
    update();
}

QSize TSpeedButton::sizeHint() const {
    return QSize(28, 22);
}

QSize TSpeedButton::ContentSize() const {
    // A pixel of frame and a pixel of air on each side of what is drawn.
    constexpr int kPad = 2;
    const QSize caption =
        text().isEmpty() ? QSize(0, 0) : QFontMetrics(font()).size(Qt::TextShowMnemonic, text());
    const int gap = !glyph_.isNull() && !caption.isEmpty() ? 3 : 0;
    // The margin only applies to a caption that is aligned left.
    const int left = (alignment_ & Qt::AlignLeft) && !text().isEmpty() ? margin_ : 0;
    // Example: a 16×16 glyph, a 40×14 caption and a left margin of 6 give max(6, 2) + 16 + 3 + 40
    // + 2 = 67 by max(16, 14) + 4 = 20.
    return QSize(std::max(left, kPad) + glyph_.width() + gap + caption.width() + kPad,
                 std::max(glyph_.height(), caption.height()) + 2 * kPad);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    const bool hovered = isEnabled() && underMouse();
    if (color_)
        painter.fillRect(all, *color_);
    // Pressed or checked draws a dark frame, otherwise hovering draws a light one; the rectangle
    // is shrunk by one pixel so its right and bottom edges stay inside.
    if (isDown() || isChecked()) {
        painter.setPen(QColor(0, 0, 0, 110));
        painter.drawRect(all.adjusted(0, 0, -1, -1));
    } else if (hovered) {
        painter.setPen(QColor(255, 255, 255, 140));
        painter.drawRect(all.adjusted(0, 0, -1, -1));
    }
    // The opacity is set after the frame, so only the glyph and caption are dimmed.
    if (!isEnabled())
        painter.setOpacity(0.4);

    const bool captioned = !text().isEmpty();
    int x =
        captioned && (alignment_ & Qt::AlignLeft) ? margin_ : (all.width() - glyph_.width()) / 2;
    if (!glyph_.isNull()) {
        painter.drawPixmap(x, (all.height() - glyph_.height()) / 2, glyph_);
        x += glyph_.width() + 3;
    }
    if (captioned) {
        QRect textRect = all;
        if (alignment_ & Qt::AlignLeft)
            textRect.setLeft(glyph_.isNull() ? margin_ : x);
        painter.setFont(font());
        // The hover colour applies only when one has been set and the button is enabled and under
        // the pointer.
        painter.setPen(hovered && hoverColor_ ? *hoverColor_ : captionColor_);
        painter.drawText(
            textRect,
            int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    }
}

}  // namespace kn
