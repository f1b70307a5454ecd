#include "widgets/logic/ReducedScale.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// The smallest of the decoder's scales, in eighths, whose picture is not below the fitted size:
// one eighth less must fall short on some side, so the view never enlarges a stand-in.
TEST(ReducedScale, SmallestScaleNotBelowTheFittedSize) {
    const struct {
        int64_t width, height, boxWidth, boxHeight;
        int eighths;
    } cases[] = {
        {4000, 3000, 800, 600, 2},    // 1000 x 750 covers 800 x 600; 500 x 375 does not
        {4000, 3000, 500, 375, 1},    // exactly an eighth
        {4000, 3000, 501, 376, 2},    // one pixel more than an eighth
        {4000, 3000, 1001, 751, 3},   // three eighths, where halving would decode far more
        {4000, 3000, 1500, 1125, 3},  // exactly three eighths
        {4000, 3000, 1501, 1126, 4},
        {4000, 3000, 2001, 1501, 5},
        {4000, 3000, 3501, 2626, 8},   // more than seven eighths: the full picture
        {4000, 3000, 1000, 10000, 2},  // the width limits the fit: 1000 x 750
        {3000, 4000, 1000, 800, 2},    // upright portrait: 600 x 800 fits, two eighths 750 x 1000
        {4001, 3001, 500, 375, 1},     // the decoder rounds up: 501 x 376 still covers
        {4000, 3000, 5000, 5000, 8},   // the view is larger than the picture
        {300, 200, 100, 100, 3},       // 100 x 67: two eighths 75 x 50 fall short
        {9, 9, 1, 1, 1},               // a tiny view: 2 x 2 is not below 1 x 1
        {4000, 3000, 0, 600, 8},       // no box: full size
        {0, 3000, 800, 600, 8},        // no picture
        {24000, 100, 1920, 1080, 1},   // a panorama: 1920 x 8 needs only 3000 x 13
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
        EXPECT_EQ(ReducedScaleEighths(c.width, c.height, c.boxWidth, c.boxHeight), c.eighths);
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
