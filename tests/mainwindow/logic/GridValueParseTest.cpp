/*
 * Checks the two readers of typed grid cells. ReadGridInteger takes a signed 32-bit whole number
 * in decimal or hexadecimal and gives 0 for anything else. ReadGridDecimal takes a decimal with
 * the user's separator and gives no value when the text is not one. The last test ties
 * ReadGridDecimal to FormatGeneralFloat: each text the grid shows must read back close to the
 * value it was formatted from.
 */
#include "mainwindow/logic/GridValueParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mainwindow/logic/FloatText.h"

namespace kn {
namespace {

// Only leading spaces are skipped. A tab, a trailing space or an inner space all give 0, so 0 is
// both a value and the refusal.
TEST(ReadGridInteger, WholeNumbersInDecimalOrHexadecimal) {
    // kMax and kMin bound the decimal and the hexadecimal forms alike. $7FFFFFFF reads as kMax,
    // but $FFFFFFFF exceeds it and gives 0 rather than a negative number.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"300", 300},
        {"  42", 42},
        {"+7", 7},
        {"-1", -1},
        {"0", 0},
        {"007", 7},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"$1F", 31},
        {"0x1F", 31},
        {"x1f", 31},
        {"0X1f", 31},
        {"$7FFFFFFF", kMax},
        {"-$1F", -31},  // a sign before the hexadecimal mark
        // Everything else gives 0.
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"72.5", 0},
        {"1e3", 0},
        {"12 ", 0},
        {"\t5", 0},
        {"1 2", 0},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
        {"$FFFFFFFF", 0},
        {"$", 0},
        {"0x", 0},
        {"$G", 0},
        {"+", 0},
        {"--1", 0},
        {"+-1", 0},
        {"0x-1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadGridInteger(c.text), c.value) << '"' << c.text << '"';
}

// Unlike the integer reader, this one accepts spaces and tabs on both sides, a signed exponent,
// and a separator at either end of the digits. The separator may be several bytes long, as the
// last case shows.
TEST(ReadGridDecimal, NumbersWithTheUsersSeparator) {
    const struct {
        const char* text;
        const char* separator;
        double value;
    } numbers[] = {
        {"2.8", ".", 2.8},   {" 2.8 ", ".", 2.8},     {"\t-1\t", ".", -1},
        {"+3", ".", 3},      {"72.5", ".", 72.5},     {"299.9994", ".", 299.9994},
        {"5E-5", ".", 5e-5}, {"1.5E20", ".", 1.5e20}, {"1e+3", ".", 1000},
        {".5", ".", 0.5},    {"5.", ".", 5},          {"-0", ".", 0},
        {"2,8", ",", 2.8},   {"1,5E20", ",", 1.5e20}, {"2\u066B8", "\u066B", 2.8},
    };
    for (const auto& c : numbers) {
        const std::optional<double> value = ReadGridDecimal(c.text, c.separator);
        ASSERT_TRUE(value.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
    }
    // Exponents that overflow or underflow a double are refused, as are NAN and INF, hexadecimal
    // forms, and a separator other than the given one.
    const struct {
        const char* text;
        const char* separator;
    } notNumbers[] = {
        {"", "."},       {"   ", "."},  {"abc", "."}, {"2,8", "."},   {"2.8", ","},
        {".", "."},      {"1e", "."},   {"e5", "."},  {"1e+", "."},   {"--1", "."},
        {"1.2.3", "."},  {"0x1F", "."}, {"$1F", "."}, {"1e400", "."}, {"-1e400", "."},
        {"1e-400", "."}, {"2.8x", "."}, {"NAN", "."}, {"INF", "."},   {"1 000", "."},
    };
    for (const auto& c : notNumbers)
        EXPECT_FALSE(ReadGridDecimal(c.text, c.separator).has_value()) << '"' << c.text << '"';
}

// What the grid shows reads back as the value shown, to the 15 digits shown.
TEST(ReadGridDecimal, ReadsBackWhatTheGridShows) {
    // Each value is formatted and read back with both separators. The tolerance of abs(value)
    // times 1e-14 covers the rounding to 15 significant digits. For example, 1/3 shown as
    // 0.333333333333333 differs by about 3.3e-16, well inside 3.3e-15.
    for (const char* separator : {".", ","}) {
        for (double value : {72.0, -1.0, 2.8, 299.9994, 1.0 / 3, 5e-5, 1.5e20, -1000.0, 0.0001,
                             123456.789, 1e-300, 1.7976931348623e308}) {
            const std::string shown = FormatGeneralFloat(value, separator);
            const std::optional<double> read = ReadGridDecimal(shown, separator);
            ASSERT_TRUE(read.has_value()) << shown;
            EXPECT_NEAR(*read, value, std::abs(value) * 1e-14) << shown;
        }
    }
}

}  // namespace
}  // namespace kn
