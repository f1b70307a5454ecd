#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

// Test main of the GUI tests: one QApplication for the whole program, on the platform the test
// environment names (offscreen under ctest).
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    setenv("KN_DECODE_HELPER", KN_TEST_DECODE_HELPER, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
