#include "dialogs/NameKeyFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "tests/dialogs/DialogTestSupport.h"

namespace kn {
namespace {

class NameKeyFilterTest : public ::testing::Test {
protected:
    NameKeyFilterTest() {
        edit.show();
        edit.setFocus();
        filter = new TNameKeyFilter(&edit);
    }
    void Type(const QString& text) { test::TypeText(&edit, text); }
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        edit.paste();
    }

    QLineEdit edit;
    TNameKeyFilter* filter;
};

TEST_F(NameKeyFilterTest, TypedCharactersOutsideTheSetAreDropped) {
    Type(QStringLiteral("a?b/c"));
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc"));
    Type(QStringLiteral("|.,\\:*\"<>'"));
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc"));
    Type(QStringLiteral(" _!&Z9"));
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc _!&Z9"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc _!&"));
    // Cyrillic letters of the code page pass, other scripts and signs do not.
    Type(QString::fromUtf8("ЖёЁя€ß\t"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("a?bc _!&ЖёЁя"));
}

TEST_F(NameKeyFilterTest, PastedTextLosesTheSameCharacters) {
    Paste(QStringLiteral("../etc/pass wd\n"));
    EXPECT_EQ(edit.text(), QStringLiteral("etcpass wd"));
    edit.setCursorPosition(3);
    Paste(QStringLiteral("/x."));
    EXPECT_EQ(edit.text(), QStringLiteral("etcxpass wd"));
    EXPECT_EQ(edit.cursorPosition(), 4);
}

TEST_F(NameKeyFilterTest, TextTheProgramSetsStandsAndLaterEditsFilterOnlyWhatTheyAdd) {
    filter->SetText(QStringLiteral("trip.2024"));
    EXPECT_EQ(edit.text(), QStringLiteral("trip.2024"));
    edit.end(false);
    Type(QStringLiteral("x/"));
    EXPECT_EQ(edit.text(), QStringLiteral("trip.2024x"));
    edit.setText(QStringLiteral("a/b"));  // not through the filter's SetText: filtered
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST(NameKeyPressTest, BackspaceAndTheSetPassEverythingElseBecomesNull) {
    EXPECT_EQ(NameKeyPress(QChar(8)), QChar(8));
    EXPECT_EQ(NameKeyPress(QChar(u'q')), QChar(u'q'));
    for (char16_t dropped : {u'/', u'|', u'.', u',', u'\r', u'\x1b', u'\0', u'-'})
        EXPECT_EQ(NameKeyPress(QChar(dropped)), QChar(0)) << int(dropped);
}

}  // namespace
}  // namespace kn
