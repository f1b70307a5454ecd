/*
 * Colour and caption-font helpers shared by the windows.
 */
#include "widgets/Colors.h"

namespace kn {

QColor BgrColor(int value) {
    // The low byte is red, the next green and the third blue; any higher bits are dropped.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor FormColor() {
    return BgrColor(20639);
}

QFont CaptionFont(int pixelHeight, bool bold, bool italic) {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace kn
