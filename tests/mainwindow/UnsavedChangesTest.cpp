// Closing the editor, Open Notebook and Clear All ask before changes that are not saved are
// lost: the real question box and the real notebook dialog, answered while they are up.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "dialogs/OpenSaveGeneralForm.h"
#include "platform/base/Error.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"
#include "widgets/MessageBoxes.h"

namespace kn::test {
namespace {

enum class Command { Close, Open, ClearAll };
enum class State { Empty, Unchanged, Changed, ChangedUntitled };

const char* NameOf(Command command) {
    switch (command) {
        case Command::Close:
            return "close";
        case Command::Open:
            return "Open Notebook";
        case Command::ClearAll:
            return "Clear All";
    }
    return "";
}

// The names a notebook file holds, as its "Names.txt" has them.
std::string NamesIn(const std::string& notebookPath) {
    for (const auto& [name, contents] : PackEntries(ReadFileBytes(notebookPath)))
        if (name == "Names.txt")
            return contents;
    return "(none)";
}

class UnsavedChangesTest : public EditorFixture {
protected:
    // The notebook "trip.kvb" of one image named "A", made by the editor.
    void SetUp() override {
        Start();
        AddPixels("A");
        form().SaveNotebookTo(trip);
        tripBytes = ReadFileBytes(trip);
    }

    void AddPixels(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 200));
        store().AppendPixels(image, TImageParams(), name);
    }

    // A new editor whose notebook is in `state`: "trip.kvb" opened as it was saved, then renamed
    // for Changed; one image added to a notebook without a file for ChangedUntitled.
    void StartIn(State state) {
        WriteFileBytes(trip, tripBytes);
        Start();
        if (state == State::Unchanged || state == State::Changed)
            form().OpenNotebook(trip);
        if (state == State::Changed)
            store().SetName(0, QStringLiteral("Renamed"));
        if (state == State::ChangedUntitled)
            AddPixels("New");
        errors.errors.clear();
    }

    // Runs `command` as the user gives it. Each save question is answered with `answer` and
    // recorded; the notebook dialog, when it comes, is answered by `notebookDialog` (Cancel
    // when it is not set) and its caption recorded. Returns whether the command went on: the
    // window closed, the Open Notebook dialog came, the notebook was cleared.
    bool Run(Command command, TSaveAnswer answer) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions.push_back(box->text());
                QStringList buttons;
                for (QAbstractButton* button : box->buttons())
                    buttons.append(button->text());
                buttons.sort();
                EXPECT_EQ(buttons, (QStringList{"Cancel", "Don't Save", "Save"}));
                if (onQuestion) {
                    onQuestion();
                    return;
                }
                const QMessageBox::StandardButton answers[] = {
                    QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel};
                box->button(answers[static_cast<int>(answer)])->click();
                return;
            }
            TOpenSaveGeneralForm& dialog = *program->OpenSaveGeneralForm;
            const test::NotebookDialogPage page(dialog);
            if (modal == &dialog) {
                dialogs.push_back(page.DrawPanel()->Caption());
                if (notebookDialog)
                    notebookDialog(dialog);
                else
                    page.bt_CancelOpen()->click();
            }
        });
        poll.start(5);
        switch (command) {
            case Command::Close:
                form().close();
                return !form().isVisible();
            // The commands run as the window runs them, inside the error guard.
            case Command::Open:
                parts().TryRun(kn::Command::OpenNotebook);
                return !dialogs.empty() && dialogs.back() == "Open Notebook";
            case Command::ClearAll: {
                const bool hadImages = store().Count() > 0;
                parts().TryRun(kn::Command::ClearAll);
                return hadImages && store().Count() == 0;
            }
        }
        return false;
    }

    ScopedUserHome home;
    TempDir dir;
    const std::string trip = dir.File("trip.kvb");
    std::string tripBytes;
    // The real question boxes; errors still go to the recorder.
    TMessageBoxes boxes;
    ScopedErrorReporter errorsToRecorder{errors};

    std::vector<QString> questions;
    std::vector<QString> dialogs;
    std::function<void(TOpenSaveGeneralForm&)> notebookDialog;
    std::function<void()> onQuestion;
};

TEST_F(UnsavedChangesTest, EachCommandAsksOnlyWithChangesAndFollowsTheAnswer) {
    const QString tripQuestion =
        QStringLiteral("\"trip.kvb\" has changes that are not saved. Save them?");
    const struct Row {
        State state;
        TSaveAnswer answer;
        bool asked;
        bool goesOn;
        const char* namesInFile;
    } rows[] = {
        {State::Empty, TSaveAnswer::Cancel, false, true, "A\r\n"},
        {State::Unchanged, TSaveAnswer::Cancel, false, true, "A\r\n"},
        {State::Changed, TSaveAnswer::Save, true, true, "Renamed\r\n"},
        {State::Changed, TSaveAnswer::DontSave, true, true, "A\r\n"},
        {State::Changed, TSaveAnswer::Cancel, true, false, "A\r\n"},
    };
    for (Command command : {Command::Close, Command::Open, Command::ClearAll}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(NameOf(command)) + ", state " +
                         std::to_string(static_cast<int>(row.state)) + ", answer " +
                         std::to_string(static_cast<int>(row.answer)));
            StartIn(row.state);
            questions.clear();
            dialogs.clear();
            const bool wentOn = Run(command, row.answer);
            EXPECT_EQ(questions,
                      row.asked ? std::vector<QString>{tripQuestion} : std::vector<QString>{});
            // Clear All on an empty notebook has nothing to clear.
            if (!(command == Command::ClearAll && row.state == State::Empty)) {
                EXPECT_EQ(wentOn, row.goesOn);
            }
            EXPECT_EQ(NamesIn(trip), row.namesInFile);
            if (!row.goesOn) {
                // Cancel goes back to the notebook as it was, still with its changes.
                EXPECT_TRUE(form().isVisible());
                EXPECT_EQ(store().Name(0), QStringLiteral("Renamed"));
                EXPECT_TRUE(form().Notebook.Modified());
                EXPECT_TRUE(dialogs.empty());
            }
            EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
        }
    }
}

// A notebook without a file is saved through Save Notebook's dialog; the command goes on only
// when that saved it.
TEST_F(UnsavedChangesTest, SaveOfANotebookWithoutAFileGoesThroughTheSaveDialog) {
    for (Command command : {Command::Close, Command::Open, Command::ClearAll}) {
        for (bool saveInDialog : {true, false}) {
            SCOPED_TRACE(std::string(NameOf(command)) + (saveInDialog ? ", saved" : ", cancelled"));
            StartIn(State::ChangedUntitled);
            const std::string fresh = dir.File("fresh.kvb");
            std::filesystem::remove(fresh);
            questions.clear();
            dialogs.clear();
            notebookDialog = [&](TOpenSaveGeneralForm& dialog) {
                const test::NotebookDialogPage page(dialog);
                if (page.DrawPanel()->Caption() != "Save Notebook" || !saveInDialog) {
                    page.bt_CancelOpen()->click();
                    return;
                }
                EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
                page.Edit2()->setText(QStringLiteral("fresh"));
                page.bt_SaveText()->click();
            };
            const bool wentOn = Run(command, TSaveAnswer::Save);
            EXPECT_EQ(questions, (std::vector<QString>{QStringLiteral(
                                     "\"Untitled\" has changes that are not saved. Save them?")}));
            ASSERT_FALSE(dialogs.empty());
            EXPECT_EQ(dialogs.front(), QStringLiteral("Save Notebook"));
            EXPECT_EQ(wentOn, saveInDialog);
            EXPECT_EQ(PathExists(fresh), saveInDialog);
            if (saveInDialog)
                EXPECT_EQ(NamesIn(fresh), "New\r\n");
            else
                EXPECT_EQ(store().Count(), 1);
            EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
        }
    }
    notebookDialog = nullptr;
}

// A save that fails says why and keeps the window, the notebook and its changes.
TEST_F(UnsavedChangesTest, AFailedSaveStopsTheCommand) {
    for (Command command : {Command::Close, Command::Open, Command::ClearAll}) {
        SCOPED_TRACE(NameOf(command));
        StartIn(State::Changed);
        // A folder stands where the notebook's file was: it cannot be written.
        std::filesystem::remove(trip);
        std::filesystem::create_directory(trip);
        questions.clear();
        dialogs.clear();
        EXPECT_FALSE(Run(command, TSaveAnswer::Save));
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(errors.errors.size(), 1u);
        EXPECT_TRUE(form().isVisible());
        EXPECT_EQ(store().Name(0), QStringLiteral("Renamed"));
        EXPECT_TRUE(form().Notebook.Modified());
        std::filesystem::remove(trip);
    }
}

// What the editor counts as a change: every edit that a save writes, and nothing else.
TEST_F(UnsavedChangesTest, EditsThatASaveWritesAreChangesViewingIsNot) {
    const struct {
        const char* what;
        std::function<void(TMainForm&)> act;
        bool changed;
    } rows[] = {
        {"select and view", [](TMainForm& f) { f.SelectImage(0); }, false},
        {"turn the preview",
         [](TMainForm& f) {
             WindowParts(f).Run(kn::Command::RotateLeft);
             WindowParts(f).Run(kn::Command::ZoomIn);
         },
         false},
        {"add an image",
         [](TMainForm& f) {
             QImage image(20, 20, QImage::Format_RGB32);
             image.fill(Qt::red);
             f.PasteImage(image);
         },
         true},
        {"remove the image", [](TMainForm& f) { WindowParts(f).Run(kn::Command::Remove); }, true},
        {"rename",
         [](TMainForm& f) {
             WindowParts(f).Run(kn::Command::Rename);
             WindowParts(f).Rename.ed_RenameImage()->setText(QStringLiteral("B"));
             WindowParts(f).Run(kn::Command::AcceptRename);
         },
         true},
        {"rename to the same name",
         [](TMainForm& f) {
             WindowParts(f).Run(kn::Command::Rename);
             WindowParts(f).Run(kn::Command::AcceptRename);
         },
         false},
        {"a note",
         [](TMainForm& f) {
             WindowParts(f).Notes.Memo1()->setPlainText(QStringLiteral("note"));
             WindowParts(f).Run(kn::Command::SaveNotes);
         },
         true},
        {"the annotation",
         [](TMainForm& f) {
             WindowParts(f).Notes.ed_Annotation()->setText(QStringLiteral("Summer"));
         },
         true},
        {"EXIF Save Changes", [](TMainForm& f) { WindowParts(f).Run(kn::Command::SaveExif); },
         true},
        {"IPTC Save Changes",
         [](TMainForm& f) {
             WindowParts(f).Info.StringGrid2()->SetCells(1, 3, QStringLiteral("harbour"));
             WindowParts(f).Run(kn::Command::SaveIptc);
         },
         true},
        {"Clear IPTC", [](TMainForm& f) { WindowParts(f).Run(kn::Command::ClearIptc); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StartIn(State::Unchanged);
        ASSERT_FALSE(form().Notebook.Modified());
        RunGuarded([&] { row.act(form()); });
        EXPECT_EQ(form().Notebook.Modified(), row.changed);
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    }

    // Saving, opening and Clear All leave a notebook without changes.
    StartIn(State::Changed);
    form().SaveNotebookTo(dir.File("copy.kvb"));
    EXPECT_FALSE(form().Notebook.Modified());
    store().SetName(0, QStringLiteral("C"));
    form().OpenNotebook(trip);
    EXPECT_FALSE(form().Notebook.Modified());
    store().SetName(0, QStringLiteral("C"));
    parts().Held.ClearAll();
    EXPECT_FALSE(form().Notebook.Modified());
}

// A notebook file dropped on the window opens it as Open Notebook does: it asks first too.
TEST_F(UnsavedChangesTest, ADroppedNotebookAsksBeforeItReplacesTheChanges) {
    const std::string other = dir.File("other.kvb");
    AddPixels("O");
    form().SaveNotebookTo(other);
    for (TSaveAnswer answer : {TSaveAnswer::Cancel, TSaveAnswer::DontSave}) {
        SCOPED_TRACE(static_cast<int>(answer));
        StartIn(State::Changed);
        questions.clear();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            questions.push_back(box->text());
            box->button(answer == TSaveAnswer::Cancel ? QMessageBox::Cancel : QMessageBox::Discard)
                ->click();
        });
        poll.start(5);
        RunGuarded([&] { form().FormDropFiles({other}); });
        EXPECT_EQ(questions.size(), 1u);
        const std::vector<QString> expected = answer == TSaveAnswer::Cancel
                                                  ? std::vector<QString>{"Renamed"}
                                                  : std::vector<QString>{"A", "O"};
        std::vector<QString> names;
        for (int i = 0; i < store().Count(); ++i)
            names.push_back(store().Name(i));
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    }
}

// SIGTERM from the desktop closes without a question, also while the question is up.
TEST_F(UnsavedChangesTest, TerminationClosesWithoutAQuestion) {
    StartIn(State::Changed);
    questions.clear();
    QTimer::singleShot(0, [&] { program->Terminate(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form().isVisible(); }, 5000));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(NamesIn(trip), "A\r\n");

    StartIn(State::Changed);
    questions.clear();
    onQuestion = [&] { program->Terminate(); };
    EXPECT_TRUE(Run(Command::Close, TSaveAnswer::Save));
    onQuestion = nullptr;
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(NamesIn(trip), "A\r\n");
}

}  // namespace
}  // namespace kn::test
