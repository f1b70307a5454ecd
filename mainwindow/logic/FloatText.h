#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kn {

// A double in the general decimal format the grids show: at most 15 significant digits, no
// trailing zeros, no separator for whole values (72, -1, 2.8), and scientific notation
// ("5E-5", "1.5E20") for magnitudes below 0.0001 or with more than 15 digits before the
// separator. `decimalSeparator` is the user's (the system locale's). NaN and the infinities
// show as "NAN", "INF" and "-INF".
std::string FormatGeneralFloat(double value, std::string_view decimalSeparator);

// An integer in decimal, with a leading "-" when negative.
std::string FormatInteger(int64_t value);

}  // namespace kn
