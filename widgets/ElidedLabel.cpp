/*
 * Draws the label's text cut to its contents rectangle in place of QLabel's own drawing, and
 * answers tooltip events with the whole text whenever what is drawn is cut.
 */
#include "widgets/ElidedLabel.h"

#include <QEvent>
#include <QPainter>

#include "widgets/ElideText.h"

namespace kn {

QString TElidedLabel::ShownText() const {
    return ElideAtEnd(text(), fontMetrics(), contentsRect().width());
}

QString TElidedLabel::ToolTipText() const {
    // While the text fits, the label's own tooltip is shown, which may be empty.
    return ShownText() == text() ? toolTip() : text();
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()), ShownText());
}

bool TElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        return AnswerToolTip(event, ToolTipText(), this);
    return QLabel::event(event);
}

}  // namespace kn
