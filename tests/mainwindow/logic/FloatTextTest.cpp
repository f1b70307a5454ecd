#include "mainwindow/logic/FloatText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kn {
namespace {

struct FloatCase {
    double value;
    const char* text;
};

TEST(FormatGeneralFloat, GeneralFormatWithFifteenSignificantDigits) {
    const FloatCase cases[] = {
        {72, "72"},
        {-1, "-1"},
        {-1000, "-1000"},
        {0, "0"},
        {-0.0, "0"},
        {2.8, "2.8"},
        {300, "300"},
        {0.3, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1.0 / 60, "0.0166666666666667"},
        {123456.789, "123456.789"},
        {-45.5, "-45.5"},
        // The smallest magnitude still written in fixed notation.
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00009, "9E-5"},
        {0.00005, "5E-5"},
        {-1.5e-7, "-1.5E-7"},
        {1e-300, "1E-300"},
        // Fifteen digits before the separator stay fixed; sixteen switch to scientific.
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        // Rounding at the fifteenth digit can carry into a new leading digit.
        {999999999999999.9, "1E15"},
        {0.99999999999999999, "1"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FormatGeneralFloat(c.value, "."), c.text) << c.value;
}

TEST(FormatGeneralFloat, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatGeneralFloat(2.8, ","), "2,8");
    EXPECT_EQ(FormatGeneralFloat(0.0001, ","), "0,0001");
    EXPECT_EQ(FormatGeneralFloat(-1.5e-7, ","), "-1,5E-7");
    EXPECT_EQ(FormatGeneralFloat(72, ","), "72");
    // A locale's separator may be more than one byte.
    EXPECT_EQ(FormatGeneralFloat(2.5, "\xD9\xAB"),
              "2\xD9\xAB"
              "5");
}

TEST(FormatInteger, Decimal) {
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(-1), "-1");
    EXPECT_EQ(FormatInteger(2147483647), "2147483647");
    EXPECT_EQ(FormatInteger(-2147483648LL), "-2147483648");
}

}  // namespace
}  // namespace kn
