/*
 * Checks that ReduceFraction turns seconds into a numerator over ten to the given power,
 * truncating toward zero, and then divides both terms by their greatest common divisor. Values
 * outside the 32-bit range are clamped. FormatExposureTime writes the six-digit fraction as "n/d".
 */
#include "mainwindow/logic/ExposureFraction.h"

#include <gtest/gtest.h>

#include <limits>

namespace kn {
namespace {

struct FractionCase {
    double seconds;
    int32_t numerator;
    int32_t denominator;
};

// For example, 0.004 times 10^6 is 4000, and 4000/1000000 divided by 4000 gives 1/250. One
// sixtieth gives 16666.67, which truncates to 16666, and halving gives 8333/500000. A zero
// numerator always ends over 1.
TEST(ReduceFraction, SixDigitExamples) {
    const FractionCase cases[] = {
        {0.004, 1, 250},
        {0.5, 1, 2},
        {2, 2, 1},
        {0, 0, 1},
        {-1, -1, 1},
        {1.0 / 60, 8333, 500000},
        // The product with 1000000 lies a hair below 300000 in extended precision and is
        // truncated, not rounded.
        {0.3, 299999, 1000000},
        {1.0 / 3, 333333, 1000000},
        {0.125, 1, 8},
        {-0.004, -1, 250},
        {30, 30, 1},
        {0.0000004, 0, 1},  // below one millionth
    };
    for (const FractionCase& c : cases) {
        EXPECT_EQ(ReduceFraction(6, c.seconds), (Fraction{c.numerator, c.denominator}))
            << c.seconds;
    }
}

// With power 0, 7.9 truncates to 7/1. With power 2, 0.25 gives 25/100, which reduces to 1/4.
TEST(ReduceFraction, OtherPowersOfTen) {
    EXPECT_EQ(ReduceFraction(0, 7.9), (Fraction{7, 1}));
    EXPECT_EQ(ReduceFraction(2, 0.25), (Fraction{1, 4}));
    EXPECT_EQ(ReduceFraction(3, 0.75), (Fraction{3, 4}));
    // Powers beyond 32 bits are limited to 10^9, below 0 to 10^0.
    EXPECT_EQ(ReduceFraction(12, 0.5), ReduceFraction(9, 0.5));
    // A negative power acts as 10^0, so 4.5 truncates to 4.
    EXPECT_EQ(ReduceFraction(-3, 4.5), (Fraction{4, 1}));
}

TEST(ReduceFraction, ValuesOutsideTheIntegerRangeAreClampedNotWrapped) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // 2147483647 is prime; -2147483648 / 1000000 reduces by 8, 4 and 2.
    EXPECT_EQ(ReduceFraction(6, 3000), (Fraction{2147483647, 1000000}));
    // Like 3000 seconds, which gives 3e9 over 10^6, infinity clamps to the largest 32-bit
    // numerator before the fraction is reduced.
    EXPECT_EQ(ReduceFraction(6, kInf), (Fraction{2147483647, 1000000}));
    EXPECT_EQ(ReduceFraction(6, 1e300), (Fraction{2147483647, 1000000}));
    EXPECT_EQ(ReduceFraction(6, -3000), (Fraction{-33554432, 15625}));
    EXPECT_EQ(ReduceFraction(6, -kInf), (Fraction{-33554432, 15625}));
    // NaN gives a zero numerator, as a zero value does.
    EXPECT_EQ(ReduceFraction(6, kNaN), (Fraction{0, 1}));
    // Right at the edges the value still fits.
    EXPECT_EQ(ReduceFraction(0, 2147483647.9), (Fraction{2147483647, 1}));
    // -2147483648.9 truncates toward zero to exactly the smallest 32-bit value, so no clamping
    // happens.
    EXPECT_EQ(ReduceFraction(0, -2147483648.9), (Fraction{-2147483648, 1}));
}

TEST(FormatExposureTime, NumeratorSlashDenominator) {
    EXPECT_EQ(FormatExposureTime(0.004), "1/250");
    // A whole number of seconds keeps its denominator of 1 rather than dropping it.
    EXPECT_EQ(FormatExposureTime(2), "2/1");
    EXPECT_EQ(FormatExposureTime(-1), "-1/1");  // the absent value
    EXPECT_EQ(FormatExposureTime(0.3), "299999/1000000");
    EXPECT_EQ(FormatExposureTime(-0.5), "-1/2");
}

}  // namespace
}  // namespace kn
