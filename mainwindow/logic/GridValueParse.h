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

// A date and time as EXIF stores them, "YYYY:MM:DD HH:MM:SS", of a day that exists (years 1 to
// 9999) at a time of day (hours to 23, minutes and seconds to 59); or one of the two forms EXIF
// gives an unknown date: blanks for every character but the colons, or 19 blanks.
bool IsExifDateTime(std::string_view text);

// An IPTC date, "CCYYMMDD", of a day that exists. With `inexact`, 00 may stand for a day, or a
// month and its day, that are not known.
bool IsIptcDate(std::string_view text, bool inexact);

// An IPTC time, "HHMMSS" and the offset from UTC, "+HHMM" or "-HHMM".
bool IsIptcTime(std::string_view text);

}  // namespace kn
