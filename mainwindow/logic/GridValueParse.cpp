/*
 * Checks and reads the text of grid cells. The date and time checks pick digits at fixed positions
 * with DigitsAt and test them with IsDate and IsTimeOfDay. ReadGridInteger narrows
 * ReadGridWholeNumber's 64-bit reading to 32 bits. ReadGridDecimal rewrites a cell into a form
 * that from_chars reads without regard to the process locale.
 */
#include "mainwindow/logic/GridValueParse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kn {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Moves past the digits at the front of `text`, copying them to `out`; how many there were.
size_t TakeDigits(std::string_view& text, std::string& out) {
    size_t n = 0;
    while (n < text.size() && IsDigit(text[n]))
        ++n;
    out.append(text.substr(0, n));
    text.remove_prefix(n);
    return n;
}

// The number the `count` digits at `at` make; nothing when one of them is no digit.
std::optional<int> DigitsAt(std::string_view text, size_t at, size_t count) {
    int value = 0;
    // An index past the end counts as a non-digit, so callers need not check the text's length
    // first.
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || !IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year and 1900 is not, so February 29 of 1900 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must already be 1 to 12; IsDate checks that before calling, through short-circuit
    // &&.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsDate(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
    return year && month && day && *year >= 1 && *month >= 1 && *month <= 12 && *day >= 1 &&
           *day <= DaysInMonth(*year, *month);
}

bool IsTimeOfDay(std::optional<int> hour, std::optional<int> minute, std::optional<int> second) {
    // No lower bounds are needed, because DigitsAt never yields a negative value.
    return hour && minute && second && *hour <= 23 && *minute <= 59 && *second <= 59;
}

}  // namespace

bool IsExifDateTime(std::string_view text) {
    constexpr std::string_view kUnknown = "    :  :     :  :  ";
    if (text.size() != kUnknown.size())
        return false;
    if (text == kUnknown || text == std::string_view("                   "))
        return true;
    if (text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    return IsDate(DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2)) &&
           IsTimeOfDay(DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2));
}

bool IsIptcDate(std::string_view text, bool inexact) {
    if (text.size() != 8)
        return false;
    const std::optional<int> year = DigitsAt(text, 0, 4);
    std::optional<int> month = DigitsAt(text, 4, 2);
    std::optional<int> day = DigitsAt(text, 6, 2);
    // With inexact, "20230000" passes for any year from 1, and "20230500" is checked as 1 May. An
    // empty optional never equals 0, so non-digits in these places fall through to IsDate, which
    // refuses them.
    if (inexact && month == 0 && day == 0)
        return year && *year >= 1;
    if (inexact && day == 0)
        day = 1;
    return IsDate(year, month, day);
}

bool IsIptcTime(std::string_view text) {
    // The offset's hours and minutes are checked as a time of day with seconds 0, so "143000+0200"
    // passes and "143000+2460" fails.
    return text.size() == 11 && (text[6] == '+' || text[6] == '-') &&
           IsTimeOfDay(DigitsAt(text, 0, 2), DigitsAt(text, 2, 2), DigitsAt(text, 4, 2)) &&
           IsTimeOfDay(DigitsAt(text, 7, 2), DigitsAt(text, 9, 2), 0);
}

int32_t ReadGridInteger(std::string_view text) {
    const std::optional<int64_t> value = ReadGridWholeNumber(text);
    // Text that is no number and a value outside 32 bits both become 0, just like a typed 0.
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(*value);
}

std::optional<int64_t> ReadGridWholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The sign comes before the prefix: "-$1F" reads as -31, while "$-1F" fails on its '-'.
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // A sign or prefix with nothing after it, such as "0x" or "-", is no number.
    if (text.empty())
        return std::nullopt;
    // Digits are summed in 64 bits and stop counting once far outside the 32-bit range.
    constexpr int64_t kBeyond = int64_t{1} << 40;
    int64_t value = 0;
    // Any other character, a trailing space included, fails the whole reading.
    for (const char c : text) {
        const int digit = base == 16 ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        // Clamping keeps the next value * base within 64 bits whatever the digit count, since 2^40
        // x 16 + 15 is far below the int64 limit.
        value = std::min(value * base + digit, kBeyond);
    }
    return negative ? -value : value;
}

std::optional<double> ReadGridDecimal(std::string_view text, std::string_view decimalSeparator) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    // The number is rewritten with "." as its separator and read by from_chars, which does not
    // depend on the process locale.
    std::string plain;
    // A '+' is dropped, since from_chars accepts no leading plus sign.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-')
            plain.push_back('-');
        text.remove_prefix(1);
    }
    // Digits count on both sides of the separator, so with "." as the separator ".5" and "5."
    // read, but "." alone does not.
    size_t digits = TakeDigits(text, plain);
    if (!decimalSeparator.empty() && text.starts_with(decimalSeparator)) {
        text.remove_prefix(decimalSeparator.size());
        plain.push_back('.');
        digits += TakeDigits(text, plain);
    }
    if (digits == 0)
        return std::nullopt;
    // An 'E' with no digits after it, as in "2E" or "2E+", refuses the cell.
    if (!text.empty() && (text.front() == 'E' || text.front() == 'e')) {
        text.remove_prefix(1);
        plain.push_back('e');
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            plain.push_back(text.front());
            text.remove_prefix(1);
        }
        if (TakeDigits(text, plain) == 0)
            return std::nullopt;
    }
    if (!text.empty())
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A magnitude beyond what a double holds, either way, is no number the grids could show.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace kn
