/*
 * Exercises the notes memo and the annotation field through real key, input-method and mouse
 * events. Text saved with SpeedButton15 is stored per image with '|' ending each shown line, and
 * reselecting an image reloads the memo from that stored note. The memo's key filter drops '|' and
 * control characters whether they are typed, committed or pasted. The annotation accepts any
 * character but holds at most fifty. Type and Commit build the synthetic events, and Reselect
 * forces the reload.
 */
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

#include "platform/base/KeySets.h"
#include "tests/mainwindow/StoreFixture.h"
#include "widgets/KeyFilter.h"

namespace kn::test {
namespace {

class NotesTest : public StoreFixture {
protected:
    // Image A starts with the note "a|" and image B with no note. The short wait lets queued
    // events finish before the test inspects widgets.
    void StartWithImages() {
        Start();
        AddImage("A", "a|");
        AddImage("B", "");
        ClickThumbnail(0);
        parts().Info.PageControl1()->setCurrentIndex(3);
        QTest::qWait(10);
    }
    // Selecting in both the store and the form reloads the memo from the stored note. Reselect(1)
    // followed by Reselect(0) forces image 0 to be reloaded.
    void Reselect(int index) {
        store().Select(index);
        form().SelectImage(index);
    }
};

// Types text as the keyboard does: one key press per character, carrying that character.
void Type(QWidget* box, const QString& text) {
    // toUcs4 turns a character beyond 16 bits into one code point, so it is sent as a single event
    // whose text carries both surrogates.
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // Qt key codes for Latin letters equal their uppercase ASCII codes. Other characters get
        // key 0 and travel only in the event text.
        QKeyEvent press(QEvent::KeyPress, c < 128 ? QChar(c).toUpper().unicode() : 0,
                        Qt::NoModifier, one);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, one);
        QApplication::sendEvent(box, &release);
    }
}

void Commit(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

TEST_F(NotesTest, SaveAndRefreshRoundTrips) {
    StartWithImages();
    struct Case {
        const char* memo;
        const char* note;
        const char* shown;
    } const cases[] = {
        {"first\nsecond", "first|second|", "first\nsecond\n"},
        {"a\n\nb", "a||b|", "a\n\nb\n"},
        {"a\n", "a|", "a\n"},
        {"", "", ""},
        {"\n\n", "||", "\n\n"},
    };
    for (const Case& c : cases) {
        parts().Notes.Memo1()->setPlainText(c.memo);
        QTest::mouseClick(parts().Notes.SpeedButton15(), Qt::LeftButton);
        EXPECT_EQ(form().Notebook.Note(0), c.note) << c.memo;
        EXPECT_EQ(form().Notebook.Note(1), "");
        Reselect(1);
        Reselect(0);
        EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), c.shown) << c.memo;
    }
}

TEST_F(NotesTest, AWrappedParagraphIsSavedAsItsShownLines) {
    StartWithImages();
    QPlainTextEdit* memo = parts().Notes.Memo1();
    memo->setFixedWidth(200);
    QTest::qWait(10);
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo->document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    QString text = "word";
    // Words are added until the first paragraph wraps to exactly three lines at a width of 200.
    // The ASSERT after the loop catches the case where no length ever gave three lines.
    for (int words = 0; words < 200; ++words) {
        memo->setPlainText(text);
        layout->ensureBlockLayout(memo->document()->firstBlock());
        if (memo->document()->firstBlock().layout()->lineCount() == 3)
            break;
        text += " word" + QString::number(words);
    }
    ASSERT_EQ(memo->document()->firstBlock().layout()->lineCount(), 3);
    QTest::mouseClick(parts().Notes.SpeedButton15(), Qt::LeftButton);
    const QString note = QString::fromStdString(form().Notebook.Note(0));
    // Each wrapped line is saved with its own '|'. Removing the marks gives back the original
    // text, so the breaks keep the spaces.
    EXPECT_EQ(note.count('|'), 3) << note.toStdString();
    EXPECT_EQ(QString(note).remove('|'), text);
    Reselect(1);
    Reselect(0);
    // On reload, each saved line becomes its own block, plus the empty block after the final '|'.
    EXPECT_EQ(memo->document()->blockCount(), 4) << "three lines and the empty last one";
}

TEST_F(NotesTest, TheNotesBoxTakesEveryLetterButTheLineMark) {
    StartWithImages();
    QPlainTextEdit* memo = parts().Notes.Memo1();
    struct Case {
        QString typed;
        QString kept;
    } const cases[] = {
        {"ab|c", "abc"},
        {"it's `x`\ty", "it's `x`y"},
        {QString::fromUtf8("\u0451\u0401\u2116~\"{}"),
         QString::fromUtf8("\u0451\u0401\u2116~\"{}")},
        {QString::fromUtf8("\u00e9\u20ac\u0456z"), QString::fromUtf8("\u00e9\u20ac\u0456z")},
        {QString::fromUtf8("a\x1b\u0085b\x7f"), "ab"},  // escape, next line (C1), delete
        {"1+2=3 (ok)?", "1+2=3 (ok)?"},
    };
    for (const Case& c : cases) {
        memo->clear();
        memo->setFocus();
        Type(memo, c.typed);
        EXPECT_EQ(memo->toPlainText(), c.kept) << "typed: " << c.typed.toStdString();
        memo->clear();
        Commit(memo, c.typed);
        EXPECT_EQ(memo->toPlainText(), c.kept) << "committed: " << c.typed.toStdString();
    }
    // One key press carrying several characters keeps the accepted ones.
    memo->clear();
    QKeyEvent several(QEvent::KeyPress, 0, Qt::NoModifier, "a|'b");
    QApplication::sendEvent(memo, &several);
    EXPECT_EQ(memo->toPlainText(), "a'b");
    // Return, backspace and editing keys work; the box's own paste follows the typing rule.
    memo->clear();
    Type(memo, "ab");
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Return);
    Type(memo, "c");
    QTest::keyClick(memo, Qt::Key_Left);
    QTest::keyClick(memo, Qt::Key_Delete);
    // Traced: "ab", Backspace gives "a", Return gives "a\n", typing gives "a\nc", Left puts the
    // cursor before c, and Delete removes it.
    EXPECT_EQ(memo->toPlainText(), "a\n");
    QGuiApplication::clipboard()->setText("p|q");
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // Pasting "p|q" inserts "pq", so pasting follows the same rule as typing.
    EXPECT_EQ(memo->toPlainText(), "a\npq");
}

TEST_F(NotesTest, TheKeyFilterJudgesCharactersBeyondSixteenBitsWhole) {
    Start();
    QLineEdit box;
    // A filter that refuses one character beyond the 16-bit range and no other.
    new TKeyFilter(&box, [](char32_t c) { return c != U'\U0001F600' && NameKeyAccepted(c); });
    Type(&box, QString::fromUtf8("a\U0001F600b\U0001F601/c"));
    EXPECT_EQ(box.text(), QString::fromUtf8("ab\U0001F601c"));
    box.clear();
    Commit(&box, QString::fromUtf8("\U0001F600x\U0001F602\u0416"));
    EXPECT_EQ(box.text(), QString::fromUtf8("x\U0001F602\u0416"));
}

TEST_F(NotesTest, ClearNotesAndTheEmptyCases) {
    StartWithImages();
    QTest::mouseClick(parts().Notes.bt_ClearNotes(), Qt::LeftButton);
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "");
    // There is one empty note per image, two in all.
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"", ""}));
    Reselect(0);
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "");

    // Without images nothing is stored and nothing fails.
    store().Clear();
    parts().Notes.Memo1()->setPlainText("x");
    QTest::mouseClick(parts().Notes.SpeedButton15(), Qt::LeftButton);
    QTest::mouseClick(parts().Notes.bt_ClearNotes(), Qt::LeftButton);
    EXPECT_TRUE(form().Notebook.Notes().empty());
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "x");
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(NotesTest, TheAnnotationTakesFiftyCharactersOfAnyKind) {
    Start();
    QLineEdit* annotation = parts().Notes.ed_Annotation();
    annotation->setFocus();
    // The fifty characters include '|', which the annotation accepts unlike the notes memo. The
    // typed 51st character 'y' is dropped, and setText of 60 characters is cut to 50.
    const QString fifty = QString::fromUtf8("|'`\u20ac") + QString(46, 'x');
    Type(annotation, fifty + "y");
    EXPECT_EQ(annotation->text(), fifty);
    annotation->setText(QString(60, 'z'));
    EXPECT_EQ(annotation->text().size(), 50);
}

}  // namespace
}  // namespace kn::test
