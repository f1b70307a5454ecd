/*
 * TNameKeyFilter sits on a shown, focused QLineEdit and drops the slash and control characters
 * from what is typed or pasted into it. Text given to the filter's own SetText is not filtered.
 * NameKeyPress applies the same rule to one character, returning QChar(0) for any character it
 * drops.
 */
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

TEST_F(NameKeyFilterTest, EveryTypedCharacterButTheSlashAndControlsIsKept) {
    Type(QStringLiteral("a?b/c"));
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc"));
    Type(QStringLiteral("|.,\\:*\"<>'"));
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc|.,\\:*\"<>'"));
    // Backspace is a control key, yet it still edits: the two presses remove "'" and then ">".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("a?bc|.,\\:*\"<"));
    // Letters and signs of every script pass; tab, escape and C1 controls do not.
    edit.clear();
    Type(QString::fromUtf8("Z\u00fcrich \u0416\u00df\u20ac\u2014\u2019\t\x1b\u0085"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("Z\u00fcrich \u0416\u00df\u20ac\u2014\u2019"));
}

TEST_F(NameKeyFilterTest, PastedTextLosesTheSameCharacters) {
    Paste(QStringLiteral("../etc/pass wd\n"));
    EXPECT_EQ(edit.text(), QStringLiteral("..etcpass wd"));
    edit.setCursorPosition(5);
    Paste(QStringLiteral("/x\t."));
    EXPECT_EQ(edit.text(), QStringLiteral("..etcx.pass wd"));
    // Only "x." of the four pasted characters lands at position 5, so the cursor ends two places
    // on, at 7.
    EXPECT_EQ(edit.cursorPosition(), 7);
    // A character beyond the 16-bit range stays whole, before and after a dropped slash.
    edit.clear();
    Paste(QString::fromUtf8("\U0001F600/\U0001F601"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("\U0001F600\U0001F601"));
}

TEST_F(NameKeyFilterTest, TextTheProgramSetsStandsAndLaterEditsFilterOnlyWhatTheyAdd) {
    // SetText bypasses the filter, so the slash stays in the box. Only characters that later edits
    // add are checked.
    filter->SetText(QStringLiteral("trip/2024"));
    EXPECT_EQ(edit.text(), QStringLiteral("trip/2024"));
    edit.end(false);
    Type(QStringLiteral("x/"));
    EXPECT_EQ(edit.text(), QStringLiteral("trip/2024x"));
    edit.setText(QStringLiteral("a/b"));  // not through the filter's SetText: filtered
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

// NameKeyPress keeps a character by returning it unchanged and drops it by returning QChar(0).
// Backspace counts as kept, while DEL (0x7f) and U+0085 count as controls.
TEST(NameKeyPressTest, BackspaceAndEveryPrintableCharacterPassTheSlashAndControlsBecomeNull) {
    for (char16_t kept : {u'\b', u'q', u'.', u'|', u',', u'-', u'\u00e9', u'\u0416', u'\u6771'})
        EXPECT_EQ(NameKeyPress(QChar(kept)), QChar(kept)) << int(kept);
    for (char16_t dropped : {u'/', u'\r', u'\n', u'\t', u'\x1b', u'\0', u'\x7f', u'\x85'})
        EXPECT_EQ(NameKeyPress(QChar(dropped)), QChar(0)) << int(dropped);
}

}  // namespace
}  // namespace kn
