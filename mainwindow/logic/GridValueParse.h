#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kn {

// The whole-number reading of a grid cell: leading spaces, an optional sign, then decimal digits
// or a hexadecimal number after "$", "x" or "0x" (either case), and nothing else. Any other text,
// an empty cell, a number with a fraction and a value outside the 32-bit signed range give 0.
int32_t ReadGridInteger(std::string_view text);

// The same reading without the 32-bit limit: nothing for text that is no whole number; a
// magnitude beyond 2^40 reads as 2^40 (with its sign), far outside every range a row takes.
std::optional<int64_t> ReadGridWholeNumber(std::string_view text);

// The decimal reading of a grid cell, as the grids show numbers: blanks around it, an optional
// sign, digits with `decimalSeparator` (the user's) between them, and an optional exponent ("E"
// or "e", an optional sign, digits). Nothing for any other text, an empty cell included, and for
// a value whose magnitude a double cannot hold.
std::optional<double> ReadGridDecimal(std::string_view text, std::string_view decimalSeparator);

}  // namespace kn
