// Letters of any script typed on a keyboard or committed by an input method reach the notes box
// and the file-name boxes, and come back equal from the files they are saved into.
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "dialogs/OpenSaveGeneralForm.h"
#include "dialogs/SaveDialogForm.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// One key press per character, as a keyboard of any layout gives it.
void TypeKeys(QWidget* box, const QString& text) {
    // Splitting by code point keeps a character beyond the basic plane, such as the emoji row's
    // U+1F600, in one key event: fromUcs4 gives it as a two-unit surrogate pair rather than two
    // events that each carry half.
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // The key code names no key, so the box can only go by the event's text, as it would with
        // a layout it does not know.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(box, &release);
    }
}

// The whole text at once, as an input method commits what was composed.
void CommitText(QWidget* box, const QString& text) {
    // No preedit is set, so the commit string goes straight in at the cursor with nothing
    // replaced.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

// A row's note and name differ from what was typed where a box drops characters. For example,
// "a|b" is kept as "ab" in the notes box but as "a|b" in a name box, "a/b" is the other way round,
// and the tab of "x\ty" is dropped by both.
struct TypedRow {
    const char* typed;
    bool inputMethod;
    const char* note;  // what the notes box keeps
    const char* name;  // what a file-name box keeps
};

// UTF-8 text of each row.
const TypedRow kRows[] = {
    {"caf\u00e9", false, "caf\u00e9", "caf\u00e9"},
    {"Z\u00fcrich", false, "Z\u00fcrich", "Z\u00fcrich"},
    {"Stra\u00dfe", false, "Stra\u00dfe", "Stra\u00dfe"},
    {"don\u2019t \u2014 go", false, "don\u2019t \u2014 go", "don\u2019t \u2014 go"},
    {"\"quoted\" it's", false, "\"quoted\" it's", "\"quoted\" it's"},
    {"\u041f\u0440\u0430\u0433\u0430", false, "\u041f\u0440\u0430\u0433\u0430",
     "\u041f\u0440\u0430\u0433\u0430"},
    {"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", false, "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
     "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"},
    {"\u6771\u4eac\u99c5", true, "\u6771\u4eac\u99c5", "\u6771\u4eac\u99c5"},
    {"\u0441\u0435\u0443\u043b \uc11c\uc6b8", true, "\u0441\u0435\u0443\u043b \uc11c\uc6b8",
     "\u0441\u0435\u0443\u043b \uc11c\uc6b8"},
    {"smile \U0001F600", true, "smile \U0001F600", "smile \U0001F600"},
    {"a|b", false, "ab", "a|b"},
    {"a/b", false, "a/b", "ab"},
    {"x\ty", false, "xy", "xy"},
};

// Rows are UTF-8 byte strings, so each is turned into a QString before it is typed or compared.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Rows marked for an input method arrive as one commit; the rest arrive key by key.
void Enter(QWidget* box, const TypedRow& row) {
    if (row.inputMethod)
        CommitText(box, U(row.typed));
    else
        TypeKeys(box, U(row.typed));
}

class TypedTextTest : public EditorFixture {
protected:
    void SetUp() override { Start(); }

    // The image is a 40×30 solid fill with default parameters and no file behind it.
    void AddPixels(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 200));
        store().AppendPixels(image, TImageParams(), name);
    }
    // Both the store and the form are selected, so the notes box shows the note of image `index`.
    void Select(int index) {
        store().Select(index);
        form().SelectImage(index);
    }

    ScopedUserHome home;
    TempDir dir;
};

TEST_F(TypedTextTest, NotesKeepEveryTypedLetterThroughSaveAndOpen) {
    const int rows = static_cast<int>(std::size(kRows));
    // Each row gets an image of its own, so row i's note lives at index i.
    for (int i = 0; i < rows; ++i)
        AddPixels(QString::number(i));
    QPlainTextEdit* memo = parts().Notes.Memo1();
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(kRows[i].typed);
        Select(i);
        // The box is emptied first, so a row's text never runs on from the previous row's.
        memo->clear();
        memo->setFocus();
        Enter(memo, kRows[i]);
        EXPECT_EQ(memo->toPlainText(), U(kRows[i].note));
        QTest::mouseClick(parts().Notes.SpeedButton15(), Qt::LeftButton);
        // The stored note is the box's text with "|" after it; for example, "café" is stored as
        // "café|".
        EXPECT_EQ(form().Notebook.Note(i), std::string(kRows[i].note) + "|");
    }
    const std::string path = dir.File("notes.kvb");
    RunGuarded([&] { form().SaveNotebookTo(path); });
    // Clearing the store first means the count and notes checked below can come only from the
    // file.
    parts().Held.ClearAll();
    RunGuarded([&] { form().OpenNotebook(path); });
    // The message is streamed only when the check fails, so front() is never reached on an empty
    // list.
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), rows);
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(kRows[i].typed);
        EXPECT_EQ(form().Notebook.Note(i), std::string(kRows[i].note) + "|");
        Select(i);
        // Shown again after opening, the note ends in a newline where the stored form had "|".
        EXPECT_EQ(memo->toPlainText(), U(kRows[i].note) + "\n");
    }
}

TEST_F(TypedTextTest, TheNotebookDialogsNameBoxKeepsEveryTypedLetter) {
    AddPixels(QStringLiteral("only"));
    TOpenSaveGeneralForm& dialog = *program->OpenSaveGeneralForm;
    const test::NotebookDialogPage page(dialog);
    for (const TypedRow& row : kRows) {
        SCOPED_TRACE(row.typed);
        QString typed;
        {
            DialogAnswer answer(dialog, [&] {
                EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
                // The box is emptied through its key filter, so each row starts from nothing.
                page.Edit2KeyFilter()->SetText(QString());
                page.Edit2()->setFocus();
                Enter(page.Edit2(), row);
                typed = page.Edit2()->text();
                page.bt_SaveText()->click();
                // If the save left the dialog up, Cancel closes it so the command below returns;
                // the missing file then fails the check at the path test.
                if (dialog.isVisible())
                    page.bt_CancelOpen()->click();
            });
            parts().TryRun(Command::SaveNotebook);
        }
        EXPECT_EQ(typed, U(row.name));
        // The file is named after the kept name, so "a/b" is saved as "ab.kvb".
        const std::string path = dir.File(std::string(row.name) + ".kvb");
        ASSERT_TRUE(PathExists(path));
        parts().Held.ClearAll();
        RunGuarded([&] { form().OpenNotebook(path); });
        ASSERT_EQ(store().Count(), 1);
        EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), U(row.name) + ".kvb");
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    }
}

TEST_F(TypedTextTest, TheImageFileDialogsNameBoxKeepsEveryTypedLetter) {
    AddPixels(QStringLiteral("only"));
    Select(0);
    TSaveDialogForm& dialog = *program->SaveDialogForm;
    const test::SaveDialogPage page(dialog);
    for (const TypedRow& row : kRows) {
        SCOPED_TRACE(row.typed);
        QString typed;
        {
            DialogAnswer answer(dialog, [&] {
                EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
                page.Edit2KeyFilter()->SetText(QString());
                page.Edit2()->setFocus();
                Enter(page.Edit2(), row);
                typed = page.Edit2()->text();
                page.ComboBox2()->setCurrentIndex(0);  // BMP
                QTest::mouseClick(page.bt_SaveImage(), Qt::LeftButton);
                if (dialog.isVisible())
                    page.bt_CancelSave()->click();
            });
            parts().TryRun(Command::SaveImageAs);
        }
        EXPECT_EQ(typed, U(row.name));
        // Here "a|b" keeps its bar, so the file looked for is "a|b.bmp".
        const std::string path = dir.File(std::string(row.name) + ".bmp");
        ASSERT_TRUE(PathExists(path));
        // Added again, the image is named after its file.
        RunGuarded([&] { form().AddImageFiles({path}); });
        // The added file is appended, so it is the last image, and its name carries the extension.
        EXPECT_EQ(store().Name(store().Count() - 1), U(row.name) + ".bmp");
        // Going back to image 0 makes the next row's dialog save the first image again.
        Select(0);
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    }
}

}  // namespace
}  // namespace kn::test
