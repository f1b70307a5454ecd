/*
 * Writes a double as the grids show it. snprintf rounds its magnitude to 15 significant digits in
 * exponent form. The digits and exponent are pulled out of that text and trailing zeros are
 * dropped. The result is then laid out in scientific or plain form with the caller's separator.
 */
#include "mainwindow/logic/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kn {

namespace {

constexpr int kSignificantDigits = 15;

}  // namespace

std::string FormatGeneralFloat(double value, std::string_view decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";  // negative zero too

    // The value rounded to 15 significant digits: "d.dddddddddddddde<exp>". The C library
    // writes the process locale's separator there (Qt sets the locale), so only digits count.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    }
    const int exponent = std::atoi(p + 1);  // value = d.ddd x 10^exponent
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    // 1.5e20 leaves digits "15" and exponent 20, written as "1.5E20".
    if (exponent >= kSignificantDigits || exponent < -4) {
        text += digits[0];
        if (digits.size() > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent);
        return text;
    }
    // 0.004 prints as "4.00000000000000e-03", leaving digits "4" and exponent -3, which this
    // branch writes as "0", the separator, "00" and "4".
    if (exponent < 0) {
        text += '0';
        text += decimalSeparator;
        text.append(static_cast<size_t>(-exponent - 1), '0');
        text += digits;
        return text;
    }
    const size_t whole = static_cast<size_t>(exponent) + 1;
    // 72 leaves digits "72" and exponent 1, so whole is 2 and no separator is written. 2.8 leaves
    // "28" with whole 1, giving "2", the separator and "8".
    if (digits.size() <= whole) {
        text += digits;
        text.append(whole - digits.size(), '0');
        return text;
    }
    text.append(digits, 0, whole);
    text += decimalSeparator;
    text.append(digits, whole);
    return text;
}

std::string FormatInteger(int64_t value) {
    return std::to_string(value);
}

}  // namespace kn
