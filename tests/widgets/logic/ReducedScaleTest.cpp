#include "widgets/logic/ReducedScale.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// The smallest of the decoder's scales whose picture is not below the fitted size: a scale one
// step smaller must fall short on some side, so the view never enlarges a stand-in.
TEST(ReducedScale, SmallestScaleNotBelowTheFittedSize) {
    const struct {
        int64_t width, height, boxWidth, boxHeight;
        int denominator;
    } cases[] = {
        {4000, 3000, 800, 600, 4},     // 1000 x 750 covers 800 x 600; 500 x 375 does not
        {4000, 3000, 500, 375, 8},     // exactly an eighth
        {4000, 3000, 501, 376, 4},     // one pixel more than an eighth
        {4000, 3000, 1000, 10000, 4},  // the width limits the fit: 1000 x 750
        {4000, 3000, 1001, 751, 2},
        {4000, 3000, 2000, 1500, 2},
        {4000, 3000, 2001, 1501, 1},  // not even a half: the full picture
        {3000, 4000, 1000, 800, 4},   // upright portrait: 600 x 800 fits, the quarter 750 x 1000
        {4001, 3001, 500, 375, 8},    // the decoder rounds up: 501 x 376 still covers
        {4000, 3000, 5000, 5000, 1},  // the view is larger than the picture
        {300, 200, 100, 100, 2},  // 100 x 67: the eighth 38 x 25 and the quarter 75 x 50 fall short
        {9, 9, 1, 1, 8},          // a tiny view: 2 x 2 is not below 1 x 1
        {4000, 3000, 0, 600, 1},  // no box: full size
        {0, 3000, 800, 600, 1},   // no picture
        {24000, 100, 1920, 1080, 8},  // a panorama: 1920 x 8 needs only 3000 x 13
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
        EXPECT_EQ(ReducedScaleDenominator(c.width, c.height, c.boxWidth, c.boxHeight),
                  c.denominator);
    }
}

TEST(ReducedScale, FittedSizeIsRoundedUpAndNeverEnlarged) {
    const struct {
        int64_t width, height, boxWidth, boxHeight, fittedWidth, fittedHeight;
    } cases[] = {
        {4000, 3000, 800, 800, 800, 600}, {3000, 4000, 800, 800, 600, 800},
        {1000, 333, 100, 100, 100, 34},  // 33.3 rounded up
        {640, 480, 800, 800, 640, 480},  // smaller than the box: as it is
        {640, 480, 0, 800, 0, 0},
    };
    for (const auto& c : cases) {
        const TPixelSize fitted = FittedSize(c.width, c.height, c.boxWidth, c.boxHeight);
        EXPECT_EQ(fitted.Width, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.Height, c.fittedHeight) << c.width << "x" << c.height;
    }
}

// A stand-in serves a view only while it holds at least what the view shows.
TEST(ReducedScale, StandInCoversOnlyWhatItHolds) {
    EXPECT_TRUE(StandInCovers(1000, 750, 4000, 3000, 800, 600));
    EXPECT_TRUE(StandInCovers(1000, 750, 4000, 3000, 1000, 2000));
    EXPECT_FALSE(StandInCovers(1000, 750, 4000, 3000, 1001, 2000));
    EXPECT_FALSE(StandInCovers(1000, 750, 4000, 3000, 0, 0));
}

}  // namespace
}  // namespace kn
