// What the user types into the notes box and the EXIF and IPTC grids is kept: every way of moving
// on from the image stores it through the page's Save Changes, a value that cannot be stored
// stops the move and names its row, and the close question counts what was stored.
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

#include "dialogs/OpenSaveGeneralForm.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"
#include "widgets/MessageBoxes.h"

namespace kn::test {
namespace {

constexpr int kExifPage = 0, kIptcPage = 1, kNotesPage = 3;

// Where the user types, and how the image's record or note shows that it was stored.
enum class Box { Notes, Exif, Iptc };

const char* NameOf(Box box) {
    switch (box) {
        case Box::Notes:
            return "notes box";
        case Box::Exif:
            return "EXIF grid";
        case Box::Iptc:
            return "IPTC grid";
    }
    return "";
}

// The text of a notebook file's entry `name`.
std::string EntryOf(const std::string& notebookPath, const std::string& name) {
    for (const auto& [entry, contents] : PackEntries(ReadFileBytes(notebookPath)))
        if (entry == name)
            return contents;
    return "(none)";
}

class TypedEditsTest : public EditorFixture {
protected:
    // "trip.kvb" holds the images A and B; "other.kvb" the image O.
    void SetUp() override {
        Start();
        AddPixels("O");
        form().SaveNotebookTo(other);
        parts().Held.ClearAll();
        AddPixels("A");
        AddPixels("B");
        form().SaveNotebookTo(trip);
        tripBytes = ReadFileBytes(trip);

        QObject::connect(&poll, &QTimer::timeout, [this] { Answer(); });
        poll.start(5);
    }

    void AddPixels(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 200));
        store().AppendPixels(image, TImageParams(), name);
    }

    // "trip.kvb" opened as it was saved, with A shown: nothing changed yet.
    void Fresh() {
        // The window has the focus back from the dialog or question of the last case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form(); }, 2000));
        WriteFileBytes(trip, tripBytes);
        RunGuarded([&] { form().OpenNotebook(trip); });
        ClickThumbnail(0);
        ASSERT_EQ(parts().Strip.ThumbView1()->SelectedImage(), 0);
        ASSERT_FALSE(form().Notebook.Modified());
        errors.errors.clear();
        questions.clear();
        dialogs.clear();
        coveredQuestions = 0;
    }

    void ClickThumbnail(int index) {
        TThumbView& strip = *parts().Strip.ThumbView1();
        const CellBox box = strip.Geometry().ThumbBox(index, strip.ViewY());
        QTest::mouseClick(&strip, Qt::LeftButton, {},
                          QPoint(box.x + box.width / 2, box.y + box.height / 2));
    }

    // Types `text` into the value cell of `row` of a grid, leaving the cell's editor open.
    void TypeInCell(TStringGrid* grid, int page, int row, const QString& text) {
        parts().Info.PageControl1()->setCurrentIndex(page);
        grid->setFocus();
        grid->setCurrentCell(row - 1, 1);
        grid->editItem(grid->item(row - 1, 1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor) << "no cell editor";
        editor->clear();
        if (text.size() < 100)
            QTest::keyClicks(editor, text);
        else
            editor->insert(text);
    }

    void TypeNote(const QString& text) {
        parts().Info.PageControl1()->setCurrentIndex(kNotesPage);
        QPlainTextEdit* memo = parts().Notes.Memo1();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }

    // A value each box stores, and what shows it stored for image `index`.
    void TypeStorable(Box box) {
        switch (box) {
            case Box::Notes:
                TypeNote("kept note");
                break;
            case Box::Exif:
                TypeInCell(parts().Info.StringGrid1(), kExifPage, 2, "Kelvo");
                break;
            case Box::Iptc:
                TypeInCell(parts().Info.StringGrid2(), kIptcPage, 9, "Harbour");
                break;
        }
    }
    bool Stored(Box box, int index) {
        const TNotebookModel& notebook = form().Notebook;
        switch (box) {
            case Box::Notes:
                return notebook.Note(index) == "kept note|";
            case Box::Exif:
                return notebook.Params(index).Make == "Kelvo";
            case Box::Iptc:
                return IptcCellText(notebook.Params(index).IptcInfo, 2, 90) == "Harbour";
        }
        return false;
    }

    // Answers the questions and dialogs that come up while a test acts.
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Nothing stands over a question: once the window system has made it the active
            // window, it stays so, the progress window hidden.
            if (box != waitingQuestion) {
                waitingQuestion = box;
                questionSeen.start();
            }
            const bool active = QApplication::activeWindow() == box;
            if (!active && questionSeen.elapsed() < 1000)
                return;
            waitingQuestion = nullptr;
            questions.push_back(box->text());
            if (!active || program->InfoForm->isVisible())
                ++coveredQuestions;
            const QMessageBox::StandardButton answer =
                box->button(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
            box->button(answer)->click();
            return;
        }
        if (saving)
            return;
        dialogs.push_back(modal->objectName());
        TOpenSaveGeneralForm& notebookDialog = *program->OpenSaveGeneralForm;
        const NotebookDialogPage page(notebookDialog);
        if (modal != &notebookDialog) {
            modal->close();
            return;
        }
        // Saved once; after a question the dialog is cancelled.
        if (saveInDialog && page.DrawPanel()->Caption() == "Save Notebook" && questions.empty()) {
            EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
            page.Edit2KeyFilter()->SetText(saveName);
            // Clicked once this poll is over: a question it brings is answered by the next.
            QTimer::singleShot(0, &notebookDialog, [this, page] {
                page.bt_SaveText()->click();
                saving = false;
            });
            saving = true;
            return;
        }
        page.bt_CancelOpen()->click();
    }

    ScopedUserHome home;
    TempDir dir;
    const std::string trip = dir.File("trip.kvb");
    const std::string other = dir.File("other.kvb");
    std::string tripBytes;
    // The real question boxes; errors still go to the recorder.
    TMessageBoxes boxes;
    ScopedErrorReporter errorsToRecorder{errors};

    QTimer poll;
    std::vector<QString> questions;
    std::vector<QString> dialogs;
    int coveredQuestions = 0;
    QMessageBox* waitingQuestion = nullptr;
    QElapsedTimer questionSeen;
    bool saveInDialog = false;
    bool saving = false;  // the dialog's Save is about to be clicked
    QString saveName = QStringLiteral("trip");
};

// One way of moving on from the shown image A: what the user does, whether the notebook
// question comes (answered Cancel, so the window and the notebook stay), and whether a dialog
// comes (answered Cancel, or Save into "trip.kvb").
struct Way {
    const char* what;
    std::function<void()> act;
    bool asks;
    bool dialog;
    int shownAfter;  // the image selected once the way is gone
};

class TypedEditsWays : public TypedEditsTest {
protected:
    std::vector<Way> Ways() {
        const auto run = [this](Command command) {
            return [this, command] { parts().TryRun(command); };
        };
        return {
            {"click another image", [this] { ClickThumbnail(1); }, false, false, 1},
            {"close the window", [this] { form().close(); }, true, false, 0},
            {"Open Notebook", run(Command::OpenNotebook), true, false, 0},
            {"drop a notebook", [this] { RunGuarded([&] { form().FormDropFiles({other}); }); },
             true, false, 0},
            {"Clear All", run(Command::ClearAll), true, false, 0},
            {"Save Notebook", run(Command::SaveNotebook), false, true, 0},
            {"Create EXE", run(Command::CreateExe), false, true, 0},
            {"Add Image(s)", run(Command::AddImages), false, true, 0},
            {"Paste",
             [this] {
                 QImage picture(20, 20, QImage::Format_RGB32);
                 picture.fill(Qt::red);
                 QGuiApplication::clipboard()->setImage(picture);
                 parts().TryRun(Command::Paste);
             },
             false, false, 2},
            {"Remove Image", run(Command::Remove), false, false, 0},
        };
    }
};

TEST_F(TypedEditsWays, EveryWayOfMovingOnStoresWhatWasTyped) {
    for (const Way& way : Ways()) {
        for (Box box : {Box::Notes, Box::Exif, Box::Iptc}) {
            SCOPED_TRACE(std::string(way.what) + ", " + NameOf(box));
            Fresh();
            const TImageId typedFor = form().Notebook.Id(0);
            TypeStorable(box);
            way.act();
            EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
            EXPECT_TRUE(form().isVisible());
            // The question counts the stored edit: the notebook was unchanged before it.
            EXPECT_EQ(questions.size(), way.asks ? 1u : 0u);
            EXPECT_EQ(coveredQuestions, 0);
            EXPECT_EQ(dialogs.size(), way.dialog ? 1u : 0u);
            const int index = form().Notebook.IndexOf(typedFor);
            if (index < 0) {
                // Remove Image took the image with its edits.
                EXPECT_STREQ(way.what, "Remove Image");
                EXPECT_EQ(store().Count(), 1);
                continue;
            }
            EXPECT_TRUE(Stored(box, index));
            EXPECT_TRUE(form().Notebook.Modified());
            EXPECT_EQ(parts().Strip.ThumbView1()->SelectedImage(), way.shownAfter);
            // Nothing waits any more: moving on again stores nothing.
            form().Notebook.MarkSaved();
            ClickThumbnail(way.shownAfter == 1 ? 0 : 1);
            EXPECT_FALSE(form().Notebook.Modified());
        }
    }
}

// Saving the notebook writes what was typed into the file, which then holds no change.
TEST_F(TypedEditsTest, SaveNotebookWritesWhatWasTypedIntoTheFile) {
    saveInDialog = true;
    Fresh();
    TypeNote("kept note");
    TypeInCell(parts().Info.StringGrid2(), kIptcPage, 9, "Harbour");
    parts().TryRun(Command::SaveNotebook);
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(EntryOf(trip, "Notes.txt"), "kept note|\r\n\r\n");
    EXPECT_FALSE(form().Notebook.Modified());
    RunGuarded([&] { form().OpenNotebook(trip); });
    EXPECT_TRUE(Stored(Box::Notes, 0));
    EXPECT_TRUE(Stored(Box::Iptc, 0));
    saveInDialog = false;
}

// A value that Save Changes would refuse stops the way: the image stays selected with what was
// typed, no question or dialog comes, the record keeps its values, and the refusal names the
// row.
TEST_F(TypedEditsWays, ARefusedValueStopsTheWayAndNamesItsRow) {
    const struct {
        const char* what;
        TStringGrid* grid;
        int page;
        int row;
        QString typed;
        const char* named;
    } refused[] = {
        {"FNumber", parts().Info.StringGrid1(), kExifPage, 11, "abc", "\"FNumber\""},
        {"Caption", parts().Info.StringGrid2(), kIptcPage, 2, QString(2001, QChar('c')),
         "\"Caption/Abstract\""},
    };
    for (const Way& way : Ways()) {
        for (const auto& r : refused) {
            SCOPED_TRACE(std::string(way.what) + ", " + r.what);
            Fresh();
            const std::string recordBefore = form().Notebook.Params(0).Make;
            const std::string iptcBefore = IptcCellText(form().Notebook.Params(0).IptcInfo, 2, 120);
            TypeNote("kept note");
            TypeInCell(r.grid, r.page, r.row, r.typed);
            way.act();
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_NE(errors.errors[0].find(r.named), std::string::npos) << errors.errors[0];
            EXPECT_NE(errors.errors[0].find("\"A\""), std::string::npos) << errors.errors[0];
            EXPECT_TRUE(questions.empty());
            EXPECT_TRUE(dialogs.empty());
            EXPECT_TRUE(form().isVisible());
            EXPECT_EQ(store().Count(), 2);
            EXPECT_EQ(parts().Strip.ThumbView1()->SelectedImage(), 0);
            EXPECT_EQ(form().SelectedImage.Index(), 0);
            EXPECT_EQ(r.grid->Cells(1, r.row), r.typed);
            EXPECT_EQ(form().Notebook.Params(0).Make, recordBefore);
            EXPECT_EQ(IptcCellText(form().Notebook.Params(0).IptcInfo, 2, 120), iptcBefore);
            // The note, which has no rule to break, is stored; it stays in its box too.
            EXPECT_TRUE(Stored(Box::Notes, 0));
            EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "kept note");
        }
    }
}

// Typing and storing back the value the image holds is no change: the close asks nothing.
TEST_F(TypedEditsTest, AValueTypedBackAsItWasIsNoChange) {
    Fresh();
    TStringGrid* iptc = parts().Info.StringGrid2();
    TypeInCell(iptc, kIptcPage, 9, "Harbour");
    TypeInCell(iptc, kIptcPage, 9, "");
    TypeNote("x");
    QTest::keyClick(parts().Notes.Memo1(), Qt::Key_Backspace);
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(questions.empty());
}

// No progress window stands over a question, whatever asks it: the question is the active
// window, and the progress window comes only once it is answered.
TEST_F(TypedEditsTest, NothingCoversAQuestion) {
    const std::string picture = dir.File("picture.png");
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    const struct {
        const char* what;
        std::function<void()> act;
        const char* question;
        // Cancel (or No) keeps the open notebook; an image dropped before a notebook file is
        // added all the same.
        std::vector<QString> names;
    } cases[] = {
        {"an image and a notebook dropped",
         [&] { RunGuarded([&] {
                   form().FormDropFiles({picture, other});
               }); },
         "\"trip.kvb\" has changes that are not saved. Save them?",
         {"A", "B", "picture.png"}},
        {"a notebook dropped",
         [&] { RunGuarded([&] { form().FormDropFiles({other}); }); },
         "\"trip.kvb\" has changes that are not saved. Save them?",
         {"A", "B"}},
        {"Open Notebook",
         [&] { parts().TryRun(Command::OpenNotebook); },
         "\"trip.kvb\" has changes that are not saved. Save them?",
         {"A", "B"}},
        {"Clear All",
         [&] { parts().TryRun(Command::ClearAll); },
         "\"trip.kvb\" has changes that are not saved. Save them?",
         {"A", "B"}},
        {"close",
         [&] { form().close(); },
         "\"trip.kvb\" has changes that are not saved. Save them?",
         {"A", "B"}},
        {"Save Notebook over another notebook",
         [&] {
             saveInDialog = true;
             saveName = QStringLiteral("other");
             parts().TryRun(Command::SaveNotebook);
             saveInDialog = false;
         },
         "other.kvb already exists. Replace it?",
         {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        TypeNote("changed");
        c.act();
        EXPECT_EQ(questions, std::vector<QString>{QString::fromUtf8(c.question)});
        EXPECT_EQ(coveredQuestions, 0);
        EXPECT_FALSE(program->InfoForm->isVisible());
        std::vector<QString> names;
        for (int i = 0; i < store().Count(); ++i)
            names.push_back(store().Name(i));
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    }
}

// A "|" pasted or dropped into the notes box is left out, as a typed one is, and the status bar
// says why; the note comes back from the saved notebook as it was shown.
TEST_F(TypedEditsTest, APastedOrDroppedBarIsLeftOutOfTheNote) {
    Fresh();
    QPlainTextEdit* memo = parts().Notes.Memo1();
    const TPanel* status = parts().Status.pn_NameNotebook();
    const struct {
        const char* what;
        std::function<void(const QString&)> put;
    } ways[] = {
        {"paste",
         [&](const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             memo->setFocus();
             QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
         }},
        {"drop",
         [&](const QString& text) {
             QMimeData data;
             data.setText(text);
             const QPoint at = memo->viewport()->rect().center();
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(memo->viewport(), &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(memo->viewport(), &drop);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        Fresh();
        parts().Info.PageControl1()->setCurrentIndex(kNotesPage);
        w.put(QStringLiteral("plain "));
        EXPECT_EQ(memo->toPlainText(), "plain ");
        EXPECT_EQ(status->Caption(), "trip.kvb");
        memo->clear();
        w.put(QStringLiteral("it's | bar\tend"));
        EXPECT_EQ(memo->toPlainText(), "it's  barend");
        EXPECT_EQ(status->Caption(), "\"|\" cannot be part of a note.");
    }
    // Stored on the way to the next image, saved and opened again: one line, as it was shown.
    ClickThumbnail(1);
    RunGuarded([&] { form().SaveNotebookTo(trip); });
    RunGuarded([&] { form().OpenNotebook(trip); });
    EXPECT_EQ(form().Notebook.Note(0), "it's  barend|");
    ClickThumbnail(0);
    EXPECT_EQ(memo->toPlainText(), "it's  barend\n");
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
}

// An image's name and the annotation are one line each of the notebook's text files: a pasted
// line break is left out, so the names after it keep their images.
TEST_F(TypedEditsTest, ALineBreakPastedIntoANameOrTheAnnotationIsLeftOut) {
    Fresh();
    parts().Run(Command::Rename);
    const struct {
        QLineEdit* box;
        const char* pasted;
        const char* kept;
    } boxes[] = {
        {parts().Rename.ed_RenameImage(), "new\nname", "newname"},
        {parts().Notes.ed_Annotation(), "sum\r\nmer\n", "summer"},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.pasted);
        b.box->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(b.pasted));
        b.box->setFocus();
        QTest::keyClick(b.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(b.box->text(), QString::fromUtf8(b.kept));
    }
    parts().Run(Command::AcceptRename);
    RunGuarded([&] { form().SaveNotebookTo(trip); });
    RunGuarded([&] { form().OpenNotebook(trip); });
    EXPECT_EQ(store().Name(0), "newname");
    EXPECT_EQ(store().Name(1), "B");
    EXPECT_EQ(form().Notebook.Annotation(), "summer");
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
}

}  // namespace
}  // namespace kn::test
