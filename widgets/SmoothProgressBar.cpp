/*
 * Computes the filled width of a range bar and paints it over a background, repainting at once
 * whenever the position changes.
 */
#include "widgets/SmoothProgressBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kn {

int BarFillWidth(double min, double max, double position, int width) {
    // An empty or reversed range, a zero-width bar or a NaN position fills nothing.
    if (!(max > min) || width <= 0 || std::isnan(position))
        return 0;
    const double fraction = std::clamp((position - min) / (max - min), 0.0, 1.0);
    // Example: min 0, max 100, position 25, width 200 gives 0.25 × 200 = 50 pixels; the fraction
    // is clamped, so positions beyond the range fill 0 or the whole width.
    return static_cast<int>(std::nearbyint(fraction * width));
}

TSmoothProgressBar::TSmoothProgressBar(QWidget* parent, const QString& objectName)
    : QWidget(parent) {
    setObjectName(objectName);
}

void TSmoothProgressBar::SetMin(double value) {
    min_ = value;
    update();
}

void TSmoothProgressBar::SetMax(double value) {
    max_ = value;
    update();
}

void TSmoothProgressBar::SetPosition(double value) {
    // An unchanged position skips the synchronous repaint.
    if (value == position_)
        return;
    position_ = value;
    // repaint() paints before returning, unlike update(), so the bar moves even while the caller
    // keeps the event loop from running.
    if (isVisible())
        repaint();
}

void TSmoothProgressBar::SetBarColor(const QColor& color) {
    barColor_ = color;
    update();
}

void TSmoothProgressBar::SetBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void TSmoothProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const int filled = BarFillWidth(min_, max_, position_, width());
    if (filled > 0)
        painter.fillRect(QRect(0, 0, filled, height()), barColor_);
}

}  // namespace kn
