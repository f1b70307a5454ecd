#pragma once

#include <QFontMetrics>
#include <QString>

class QEvent;
class QWidget;

namespace kn {

// The text as it fits into `width` pixels on one line: whole when it fits, else cut at its end
// with "…". A text far longer than could ever fit is cut down first, so that a name of any length
// costs no more to measure and draw than a few hundred characters.
QString ElideAtEnd(const QString& text, const QFontMetrics& metrics, int width);

// A widget's answer to a tooltip event where its tooltip is `tip`: shows it, or hides any tooltip
// while `tip` is empty. False for every other event, which the widget handles itself.
bool AnswerToolTip(QEvent* event, const QString& tip, QWidget* widget);

}  // namespace kn
