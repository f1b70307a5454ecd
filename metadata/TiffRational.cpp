#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "metadata/TiffWriter.h"

namespace kn {

namespace {

constexpr int32_t kLargestTerm = std::numeric_limits<int32_t>::max();

using U128 = unsigned __int128;

// The fraction with the smallest terms strictly between lo_n / den and hi_n / den (both
// positive, lo < hi), found by the continued fraction of the interval; nullopt when its terms do
// not fit in 32 signed bits.
std::optional<TTiffRational> SimplestBetween(U128 a, U128 b, U128 c, U128 d) {
    // Convergents h / k of the terms taken so far.
    U128 h1 = 1, h2 = 0, k1 = 0, k2 = 1;
    const auto push = [&](U128 q) {
        if (q > U128(kLargestTerm)) {
            return false;
        }
        const U128 h = q * h1 + h2;
        const U128 k = q * k1 + k2;
        if (h > U128(kLargestTerm) || k > U128(kLargestTerm)) {
            return false;
        }
        h2 = h1;
        h1 = h;
        k2 = k1;
        k1 = k;
        return true;
    };
    // Interval (a / b, c / d); d == 0 stands for an upper end at infinity.
    while (true) {
        const U128 q = a / b;
        if (d == 0 || (q + 1) * d < c) {
            // An integer lies inside: the smallest one is the simplest number there.
            if (!push(q + 1)) {
                return std::nullopt;
            }
            return TTiffRational{static_cast<int32_t>(h1), static_cast<int32_t>(k1)};
        }
        if (!push(q)) {
            return std::nullopt;
        }
        // Both ends lie in [q, q + 1): continue with the reciprocals of what is left.
        const U128 lowRest = a - q * b;
        const U128 highRest = c - q * d;
        const U128 newA = d;
        const U128 newB = highRest;
        const U128 newC = b;
        const U128 newD = lowRest;
        a = newA;
        b = newB;
        c = newC;
        d = newD;
    }
}

// The simplest fraction with 32-bit terms that the reader turns back into exactly `a` (its
// numerator divided by its denominator as doubles), if there is one. Writing that fraction loses
// nothing, and writing it again after reading it gives the same fraction.
std::optional<TTiffRational> ExactFraction(double a) {
    int e = 0;
    const double f = std::frexp(a, &e);  // a = f * 2^e, f in [0.5, 1)
    const int k = 53 - e + 2;            // a = 4m / 2^k exactly, m = f * 2^53
    if (k <= 2 || k > 120) {
        return std::nullopt;
    }
    const U128 m = static_cast<U128>(std::ldexp(f, 53));
    const U128 den = U128(1) << k;
    // Every number in the open interval between the midpoints to the neighbouring doubles
    // rounds to a; below a power of two the neighbour is half as far.
    const U128 lo = 4 * m - (f == 0.5 ? 1 : 2);
    const U128 hi = 4 * m + 2;
    const std::optional<TTiffRational> r = SimplestBetween(lo, den, hi, den);
    if (!r || static_cast<double>(r->Numerator) / static_cast<double>(r->Denominator) != a) {
        return std::nullopt;
    }
    return r;
}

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
        return {sign * kLargestTerm, 1};
    }
    if (const std::optional<TTiffRational> exact = ExactFraction(a)) {
        return {sign * exact->Numerator, exact->Denominator};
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
