#pragma once

#include <QFontMetrics>
#include <QString>

namespace kn {

// The text as it fits into `width` pixels on one line: whole when it fits, else cut at its end
// with "…". A text far longer than could ever fit is cut down first, so that a name of any length
// costs no more to measure and draw than a few hundred characters.
QString ElideAtEnd(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace kn
