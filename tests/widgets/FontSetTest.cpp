// The windows' tests run in a font set of the build, never in the fonts the machine happens to
// have: every family a desktop asks for is the set's (KN_TEST_DESKTOP_FAMILY), and the captions'
// font is Carlito. A run whose environment lost the set's fontconfig file fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <cstdlib>
#include <string>

namespace kn {
namespace {

// The family without the foundry Qt adds where a set has the family from two ("Nimbus Sans
// [UKWN]").
std::string FamilyOf(const QFont& font) {
    const QString family = QFontInfo(font).family();
    return family.left(family.indexOf(QStringLiteral(" ["))).toStdString();
}

TEST(FontSetTest, EveryDesktopFamilyIsTheSetsOwnAndTheCaptionsFontIsCarlito) {
    const char* expected = std::getenv("KN_TEST_DESKTOP_FAMILY");
    ASSERT_NE(expected, nullptr) << "the test runs outside its font set (FONTCONFIG_FILE)";
    const char* fonts = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(fonts, nullptr) << "the test runs outside its font set (FONTCONFIG_FILE)";

    const std::string family = expected;
    EXPECT_EQ(FamilyOf(QApplication::font()), family);
    for (const char* asked : {"Arial", "Helvetica", "sans-serif", "Sans Serif", "Tahoma",
                              "No Such Family", "Nimbus Sans", "DejaVu Sans"}) {
        SCOPED_TRACE(asked);
        for (const bool bold : {false, true}) {
            QFont font(QString::fromLatin1(asked));
            font.setBold(bold);
            EXPECT_EQ(FamilyOf(font), family);
        }
    }
    EXPECT_EQ(FamilyOf(QFont(QStringLiteral("Carlito"))), "Carlito");
}

}  // namespace
}  // namespace kn
