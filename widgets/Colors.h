#pragma once

#include <QColor>
#include <QFont>

namespace kn {

// Colour integers of the window designs hold blue in their high byte: 20639 is red 159, green 80,
// blue 0.
QColor BgrColor(int value);

// The window background and frame colour of every window of both programs.
QColor FormColor();

// The captions' font: Carlito, the metric twin of the font the designs name, at a pixel height.
QFont CaptionFont(int pixelHeight, bool bold = false, bool italic = false);

}  // namespace kn
