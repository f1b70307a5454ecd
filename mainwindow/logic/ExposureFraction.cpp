#include "mainwindow/logic/ExposureFraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kn {

namespace {

// 0.3 x 1000000 must come out a hair below 300000, as it does with a 64-bit mantissa; with a
// plain double product it rounds to 300000.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the exposure fraction needs an extended-precision long double");

int32_t TruncateToInt32(long double product) {
    // Bounds checked in floating point first: converting an out-of-range value is undefined.
    constexpr long double kMax = std::numeric_limits<int32_t>::max();
    constexpr long double kMin = std::numeric_limits<int32_t>::min();
    if (std::isnan(product))
        return 0;
    if (product >= kMax)
        return std::numeric_limits<int32_t>::max();
    if (product <= kMin)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);  // truncates toward zero
}

}  // namespace

Fraction ReduceFraction(int digits, double value) {
    digits = std::clamp(digits, 0, 9);
    Fraction f;
    for (int i = 0; i < digits; ++i)
        f.denominator *= 10;
    f.numerator = TruncateToInt32(static_cast<long double>(value) * f.denominator);

    bool divided = true;
    while (divided) {
        divided = false;
        for (int32_t n = 10; n >= 2; --n) {
            if (f.numerator % n == 0 && f.denominator % n == 0) {
                f.numerator /= n;
                f.denominator /= n;
                divided = true;
            }
        }
    }
    return f;
}

std::string FormatExposureTime(double seconds) {
    const Fraction f = ReduceFraction(6, seconds);
    return std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
}

}  // namespace kn
