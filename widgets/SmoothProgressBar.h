#pragma once

#include <QColor>
#include <QWidget>

namespace kn {

// Width in pixels of the filled part of a bar `width` pixels wide. Nothing is filled when the
// range is empty (max <= min), so a bar that has not been given a range shows no progress and
// no busy animation; positions outside the range are drawn at its ends.
int BarFillWidth(double min, double max, double position, int width);

// A smooth progress bar with a double range: no border, no text, the bar in one colour. Setting
// the position repaints the bar at once, so a command that keeps the thread busy still shows it.
class TSmoothProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TSmoothProgressBar(QWidget* parent = nullptr, const QString& objectName = QString());

    double Min() const { return min_; }
    double Max() const { return max_; }
    double Position() const { return position_; }
    void SetMin(double value);
    void SetMax(double value);
    void SetPosition(double value);

    void SetBarColor(const QColor& color);
    QColor BarColor() const { return barColor_; }
    void SetBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double min_ = 0;
    double max_ = 100;
    double position_ = 0;
    QColor barColor_ = Qt::darkBlue;
    QColor background_ = Qt::white;
};

}  // namespace kn
