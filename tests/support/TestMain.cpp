#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// The C locale, and the decode helper unless the environment already names one.
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    setenv("KN_DECODE_HELPER", KN_TEST_DECODE_HELPER, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
