#include "widgets/SmoothProgressBar.h"

#include <gtest/gtest.h>

#include <QImage>

namespace kn {
namespace {

// Columns of the bar's middle row painted in the bar colour.
int PaintedColumns(TSmoothProgressBar& bar) {
    const QImage picture = bar.grab().toImage();
    int painted = 0;
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, picture.height() / 2) == bar.BarColor())
            ++painted;
    return painted;
}

TEST(SmoothProgressBarTest, DrawsThePositionWithinTheRangeAndNothingForAnEmptyRange) {
    struct Case {
        double max, position;
        int painted;
    } const cases[] = {
        {8, 8, 241},  // done
        {8, 0, 0},    // not started
        {0, 0, 0},    // no range yet: no busy animation, no division by zero
        {4, 6, 241},  // beyond the end is drawn full
        {8, 4, 120},  // half of 241 columns, the half rounded to even
        {8, -3, 0},   // before the start is drawn empty
    };
    for (const Case& c : cases) {
        TSmoothProgressBar bar;
        bar.resize(241, 17);
        bar.SetBarColor(QColor(159, 80, 0));
        bar.SetMax(c.max);
        bar.SetPosition(c.position);
        EXPECT_EQ(PaintedColumns(bar), c.painted) << "Max " << c.max << " Position " << c.position;
        EXPECT_EQ(bar.Position(), c.position);
    }
}

TEST(SmoothProgressBarTest, FillWidthGuardsItsInputs) {
    EXPECT_EQ(BarFillWidth(0, 100, 50, 0), 0);
    EXPECT_EQ(BarFillWidth(5, 5, 5, 100), 0);
    EXPECT_EQ(BarFillWidth(10, 5, 7, 100), 0);
    EXPECT_EQ(BarFillWidth(0, 100, std::nan(""), 100), 0);
    EXPECT_EQ(BarFillWidth(2, 6, 3, 100), 25);
}

}  // namespace
}  // namespace kn
