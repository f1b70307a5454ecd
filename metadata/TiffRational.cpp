#include <cmath>
#include <cstdint>
#include <limits>

#include "metadata/TiffWriter.h"

namespace kn {

namespace {

constexpr double kLargestTerm = std::numeric_limits<int32_t>::max();

}  // namespace

TTiffRational DoubleToRational(double value, double tolerance) {
    if (std::isnan(value)) {
        return {0, 1};
    }
    const int32_t sign = value < 0 ? -1 : 1;
    const double a = std::fabs(value);
    if (a == std::floor(a) && a <= kLargestTerm) {
        return {sign * static_cast<int32_t>(a), 1};
    }
    if (a < 1e-19) {
        return {sign, 999'999'999};
    }
    if (a > 1e19) {
        return {sign * 999'999'999, 1};
    }
    if (a > kLargestTerm) {
        // No fraction with a 32-bit numerator comes closer than the largest one.
        return {sign * static_cast<int32_t>(kLargestTerm), 1};
    }
    // Continued fraction: the convergents d (denominators) follow d = floor(z) * d + q. The
    // starting convergent is the nearest integer over 1; a convergent whose terms no longer fit
    // in 32 bits ends the search with the previous one.
    double z = a;
    double q = 0;
    double d = 1;
    double n = std::floor(a + 0.5);
    while (true) {
        z = 1 / (z - std::floor(z));
        const double nextD = std::floor(z) * d + q;
        const double nextN = std::floor(nextD * a + 0.5);
        if (!(nextD <= kLargestTerm) || !(nextN <= kLargestTerm)) {
            break;
        }
        q = d;
        d = nextD;
        n = nextN;
        if (std::fabs(a - n / d) < tolerance || z == std::floor(z)) {
            break;
        }
    }
    return {sign * static_cast<int32_t>(n), static_cast<int32_t>(d)};
}

}  // namespace kn
