#include "widgets/logic/ReducedScale.h"

#include <algorithm>

namespace kn {
namespace {

// a / b rounded up, for positive numbers.
int64_t DivideUp(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

TPixelSize FittedSize(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return {};
    if (width <= boxWidth && height <= boxHeight)
        return {width, height};
    // The side that meets the box's edge is the box's; the other follows the picture's shape,
    // rounded up, in integers so that no rounding makes the stand-in a pixel short.
    if (width * boxHeight >= height * boxWidth)
        return {boxWidth, std::max<int64_t>(1, DivideUp(height * boxWidth, width))};
    return {std::max<int64_t>(1, DivideUp(width * boxHeight, height)), boxHeight};
}

int ReducedScaleEighths(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight) {
    const TPixelSize fitted = FittedSize(width, height, boxWidth, boxHeight);
    if (fitted.Width == 0)
        return 8;
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (DivideUp(width * eighths, 8) >= fitted.Width &&
            DivideUp(height * eighths, 8) >= fitted.Height)
            return eighths;
    }
    return 8;
}

bool StandInCovers(int64_t standInWidth, int64_t standInHeight, int64_t width, int64_t height,
                   int64_t boxWidth, int64_t boxHeight) {
    const TPixelSize fitted = FittedSize(width, height, boxWidth, boxHeight);
    return fitted.Width > 0 && standInWidth >= fitted.Width && standInHeight >= fitted.Height;
}

}  // namespace kn
