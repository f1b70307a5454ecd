#pragma once

#include <cstdint>
#include <string>

namespace kn {

struct Fraction {
    int32_t numerator = 0;
    int32_t denominator = 1;
    bool operator==(const Fraction&) const = default;
};

// The fraction of `value` over 10^digits, reduced: the numerator is value x 10^digits truncated
// toward zero, computed in extended precision (so 0.3 with 6 digits gives 299999/1000000, its
// product lying a hair below 300000); then passes over the divisors 10, 9, ..., 2 divide both
// terms while one of them divides both. `digits` is taken in 0..9 (the powers that fit 32 bits);
// a numerator beyond the 32-bit range is clamped to it, NaN gives 0.
Fraction ReduceFraction(int digits, double value);

// The exposure time as "numerator/denominator" (six decimal digits, reduced): 0.004 is "1/250",
// 2 is "2/1", the absent -1 is "-1/1".
std::string FormatExposureTime(double seconds);

}  // namespace kn
