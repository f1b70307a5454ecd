#include <gtest/gtest.h>

#include <QGuiApplication>
#include <clocale>

// Test main of the tests that need Qt's GUI module without widgets (image codecs, SVG
// rendering): one QGuiApplication for the whole program, offscreen unless the environment names
// another platform.
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
