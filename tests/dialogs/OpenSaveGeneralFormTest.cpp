/*
 * Drives TOpenSaveGeneralForm as a user would. A folder is chosen in ExplorerTree1, the files of
 * the current mode appear in ListBox1, and the tests press Open, Save, Cancel, Delete and Create
 * Folder, then check the result code and the paths callers read. The mode comes from an int bound
 * to the form and read again at each showing, so a test changes exeMode and shows the form anew to
 * switch between notebooks and executables. Messages, errors and the trash question go to
 * recorders installed for a test's scope, and all files live in temporary folders under a scoped
 * home.
 */
#include "dialogs/OpenSaveGeneralForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <memory>

#include "dialogs/DialogParts.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Q;
using test::Rows;

class OpenSaveGeneralFormTest : public ::testing::Test {
protected:
    OpenSaveGeneralFormTest() {
        form = std::make_unique<TOpenSaveGeneralForm>();
        // The form reads exeMode through this address on later showings. exeMode is declared
        // before form, so it is destroyed after the form.
        form->BindExeMode(&exeMode);
    }
    test::NotebookDialogPage page() const { return test::NotebookDialogPage(*form); }
    // Shows the dialog on a folder as a caller would: not modal, so the test can press on.
    void ShowOn(const std::string& folder) {
        // The folder is chosen before show, so the listing built on showing reflects it. The
        // assertion stops the test if the tree cannot reach the folder.
        ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(folder)));
        form->show();
    }
    void MakeIssueFolder() {
        for (const char* name : {"b.kvb", "c.txt", "TRIP.KVB", ".h.kvb", "x.exe"})
            test::WriteFileBytes(dir.File(name), "x");
        // 1536 bytes is shown as "1.5 KB" (1536 / 1024), and the one-byte x.exe as "0 KB". The
        // folders sub.kvb and sub.exe carry both extensions but are never listed.
        test::WriteFileBytes(dir.File("A.kvb"), std::string(1536, 'a'));
        QDir().mkdir(Q(dir.File("sub.kvb")));
        QDir().mkdir(Q(dir.File("sub.exe")));
    }

    test::ScopedUserHome home;
    test::TempDir dir;
    int exeMode = 0;
    std::unique_ptr<TOpenSaveGeneralForm> form;
};

TEST_F(OpenSaveGeneralFormTest, ListsTheFilesOfTheModeFirstRowClicked) {
    MakeIssueFolder();
    // Each case gives a mode, the rows it lists, the icon every row gets, and the name and size
    // shown once the first row is selected on show.
    const struct {
        int exeMode;
        QStringList rows;
        int icon;
        QString name;
        QString size;
    } cases[] = {
        {0, {"A.kvb", "b.kvb", "TRIP.KVB"}, 0, "A", "File size: 1.5 KB"},
        {1, {"x.exe"}, 1, "x", "File size: 0 KB"},
    };
    for (const auto& c : cases) {
        exeMode = c.exeMode;
        // Hiding first makes the next show a fresh showing, which reads exeMode again and relists
        // the folder.
        form->hide();
        ShowOn(dir.Path());
        EXPECT_EQ(Rows(page().ListBox1()), c.rows);
        EXPECT_EQ(form->NotebookFilesCount(), c.rows.size());
        EXPECT_EQ(page().Label7()->text(), QStringLiteral("Files Count: %1").arg(c.rows.size()));
        EXPECT_FALSE(page().Panel2()->isVisible());
        // On show the first row is selected. That fills the name box with the name minus its
        // extension, and also fills the browse path and size labels.
        EXPECT_EQ(page().ListBox1()->currentRow(), 0);
        EXPECT_EQ(page().Edit2()->text(), c.name);
        EXPECT_EQ(form->NotebookBrowsePath(), Q(dir.File(c.rows[0].toStdString())));
        EXPECT_EQ(page().Label4()->text(), form->NotebookBrowsePath());
        EXPECT_EQ(page().Label1()->text(), c.size);
        EXPECT_EQ(page().Edit1()->text(), QStringLiteral("My New Folder"));
        // All rows of one mode share one icon index, whatever their case.
        for (const QString& row : c.rows)
            EXPECT_EQ(form->RowIcon(row), c.icon) << row.toStdString();
    }
    // TRIP.KVB is a notebook too: its name goes into the box without the extension.
    exeMode = 0;
    form->hide();
    form->show();
    // Selecting a row by index acts like a click. The upper-case extension of TRIP.KVB is stripped
    // as well, leaving "TRIP".
    page().ListBox1()->setCurrentRow(2);
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("TRIP"));
    EXPECT_EQ(page().Label4()->text(), Q(dir.File("TRIP.KVB")));
}

TEST_F(OpenSaveGeneralFormTest, AFolderWithoutNotebooksShowsThePanel) {
    MakeIssueFolder();
    test::TempDir empty;
    test::WriteFileBytes(empty.File("notes.txt"), "x");
    ShowOn(dir.Path());
    ASSERT_EQ(page().ListBox1()->count(), 3);

    // Browsing while the form is shown relists at once, without another showing.
    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(empty.Path())));
    EXPECT_EQ(page().ListBox1()->count(), 0);
    EXPECT_EQ(page().Label7()->text(), QStringLiteral("Files Count: 0"));
    EXPECT_TRUE(page().Panel2()->isVisible());
    EXPECT_EQ(page().Panel2()->Caption(),
              QStringLiteral("No supported files in the selected folder"));
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("A")) << "the name box keeps the last name";
    EXPECT_TRUE(page().Label1()->text().isEmpty()) << "no size of the last listing's file";

    // Shown again on the same folder: still the panel.
    form->hide();
    form->show();
    EXPECT_TRUE(page().Panel2()->isVisible());
    // With no file selected, Label4 shows the folder itself, ending in a slash.
    EXPECT_EQ(page().Label4()->text(), WithTrailingSlash(Q(empty.Path())));
}

// The size shown is that of a file of the present listing: listing executables in a folder
// that holds only notebooks shows none, though a notebook was clicked there before.
TEST_F(OpenSaveGeneralFormTest, TheSizeShownBelongsToAFileOfThePresentListing) {
    // 2048 bytes gives "2 KB". The middle row lists executables, and the folder holds none, so the
    // size label is cleared instead of keeping Trip.kvb's size.
    test::WriteFileBytes(dir.File("Trip.kvb"), std::string(2048, 't'));
    const struct {
        int exeMode;
        QString size;
    } rows[] = {{0, QStringLiteral("File size: 2 KB")},
                {1, QString()},
                {0, QStringLiteral("File size: 2 KB")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.exeMode);
        exeMode = row.exeMode;
        ShowOn(dir.Path());
        EXPECT_EQ(page().Label1()->text(), row.size);
        form->hide();
    }
}

TEST_F(OpenSaveGeneralFormTest, ResultsAndThePathsTheCallersRead) {
    MakeIssueFolder();
    ShowOn(dir.Path());
    // Row 1 is b.kvb. Open hides the form with result 6, and NotebookPath then names that file.
    page().ListBox1()->setCurrentRow(1);
    page().bt_OpenText()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(form->NotebookPath(), Q(dir.File("b.kvb")));

    // SetUpSave turns the dialog to saving. Showing again selects the first row, so Save gives
    // A.kvb, and ComposedPath joins the folder, the name box "A" and the given ".kvb".
    form->SetUpSave(QStringLiteral("Save Notebook"));
    form->show();
    page().bt_SaveText()->click();
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->NotebookPath(), Q(dir.File("A.kvb")));
    EXPECT_EQ(form->ComposedPath(".kvb"), Q(dir.File("A.kvb")));

    // Unary plus turns each captureless lambda into a plain function pointer, so the braced list
    // has a single element type.
    for (auto close :
         {+[](TOpenSaveGeneralForm& f) { test::NotebookDialogPage(f).bt_CancelOpen()->click(); },
          +[](TOpenSaveGeneralForm& f) { test::NotebookDialogPage(f).bt_Exit()->click(); },
          +[](TOpenSaveGeneralForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }}) {
        // The result is reset so that the 2 checked below can only come from this close.
        form->setResult(0);
        form->show();
        close(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), 2);
    }
}

TEST_F(OpenSaveGeneralFormTest, OpenWithoutAClickedFileSaysSoAndKeepsTheDialogOpen) {
    test::MessageRecorder messages;
    // ScopedNotifier sends the dialog's messages to the recorder for the rest of this test.
    ScopedNotifier notifierScope(messages);
    // An earlier use opened a notebook.
    test::TempDir earlier;
    test::WriteFileBytes(earlier.File("earlier.kvb"), "x");
    ShowOn(earlier.Path());
    page().bt_OpenText()->click();
    ASSERT_EQ(form->NotebookPath(), Q(earlier.File("earlier.kvb")));

    test::TempDir empty;
    ShowOn(empty.Path());
    // An empty folder leaves no row selected, so Open refuses. NotebookPath keeps the earlier file
    // rather than being cleared.
    page().bt_OpenText()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->NotebookPath(), Q(earlier.File("earlier.kvb")));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Choose a notebook file first."});

    // A listed file that went away before Open was pressed.
    test::WriteFileBytes(dir.File("gone.kvb"), "x");
    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(dir.Path())));
    ASSERT_EQ(Rows(page().ListBox1()), QStringList{"gone.kvb"});
    // The file is removed after the listing was built, so its row still shows. Open checks the
    // disk and refuses with a second message.
    QFile::remove(Q(dir.File("gone.kvb")));
    page().bt_OpenText()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.messages.size(), 2u);

    // Save still takes the folder: the save command composes its own path.
    page().Edit2KeyFilter()->SetText(QStringLiteral("Trip"));
    // Save succeeds here with no file selected: a folder and a name are all it needs.
    page().bt_SaveText()->click();
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(form->ComposedPath(".kvb"), Q(dir.File("Trip.kvb")));
}

// Save with no folder chosen in the tree says so and keeps the dialog open, whatever an earlier
// use left in the path; the caller's question before replacing a file can keep it open too.
TEST_F(OpenSaveGeneralFormTest, SaveWithoutAFolderSaysSoAndACallerMayKeepTheDialogOpen) {
    test::MessageRecorder messages;
    ScopedNotifier notifierScope(messages);
    MakeIssueFolder();
    form->SetUpSave(QStringLiteral("Save Notebook"));
    // An earlier use clicked a file; then the tree lost its folder.
    ShowOn(dir.Path());
    ASSERT_EQ(form->NotebookBrowsePath(), Q(dir.File("A.kvb")));
    form->hide();
    // Clearing the tree's current item while hidden leaves no folder chosen, though
    // NotebookBrowsePath still names A.kvb from the earlier showing.
    page().ExplorerTree1()->setCurrentItem(nullptr);
    form->setResult(0);
    form->show();
    ASSERT_TRUE(page().ExplorerTree1()->SelectedPath().isEmpty());
    page().bt_SaveText()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Choose a folder first."});

    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(dir.Path())));
    int asked = 0;
    bool agree = false;
    // ConfirmSave is asked only once the folder and name checks pass. Returning false keeps the
    // dialog open with result 0, and returning true closes it with result 1.
    form->ConfirmSave = [&] {
        ++asked;
        return agree;
    };
    page().bt_SaveText()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    agree = true;
    page().bt_SaveText()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 1);
    // Both presses asked the question, and neither added a message to the one from the missing
    // folder.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(messages.messages.size(), 1u);
}

// Save with the name box emptied says so and keeps the dialog open, asking nothing.
TEST_F(OpenSaveGeneralFormTest, SaveWithoutANameSaysSoAndKeepsTheDialogOpen) {
    test::MessageRecorder messages;
    ScopedNotifier notifierScope(messages);
    MakeIssueFolder();
    form->SetUpSave(QStringLiteral("Save Notebook"));
    form->setResult(0);
    form->show();
    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(dir.Path())));
    int asked = 0;
    form->ConfirmSave = [&] {
        ++asked;
        return true;
    };
    // With the name box empty, Save stops before ConfirmSave, so asked stays 0.
    page().Edit2()->clear();
    page().bt_SaveText()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Type a name first."});
}

// Each showing reads the folders again: a folder made since the last use appears (also under a
// home folder that had none), one removed goes, and the chosen folder stays chosen.
TEST_F(OpenSaveGeneralFormTest, EachShowingReadsTheFoldersAgainAndKeepsTheChosenOne) {
    MakeIssueFolder();
    QDir().mkdir(Q(dir.File("old")));
    ShowOn(dir.Path());
    // The same item pointer is expected after the next showing, so rereading the folders must keep
    // the chosen node rather than rebuild it.
    QTreeWidgetItem* chosen = page().ExplorerTree1()->currentItem();
    chosen->setExpanded(true);  // its subfolders are read now
    QTreeWidgetItem* homeNode = page().ExplorerTree1()->topLevelItem(0);
    ASSERT_EQ(homeNode->childCount(), 0) << "the home folder starts without subfolders";
    form->hide();

    QDir().mkdir(Q(dir.File("new")));
    QDir().rmdir(Q(dir.File("old")));
    // Pictures is made under the scoped home, which had no subfolders when the tree was first
    // read.
    QDir().mkdir(Q(home.Home() + "/Pictures"));
    form->show();
    EXPECT_EQ(page().ExplorerTree1()->SelectedPath(), Q(dir.Path()));
    EXPECT_EQ(page().ExplorerTree1()->currentItem(), chosen);
    EXPECT_EQ(Rows(page().ListBox1()), (QStringList{"A.kvb", "b.kvb", "TRIP.KVB"}));
    QStringList subfolders;
    for (int i = 0; i < chosen->childCount(); ++i)
        subfolders.append(chosen->child(i)->text(0));
    EXPECT_TRUE(subfolders.contains("new")) << subfolders.join(",").toStdString();
    EXPECT_FALSE(subfolders.contains("old")) << subfolders.join(",").toStdString();
    // The home node can be opened now.
    ASSERT_GT(homeNode->childCount(), 0) << "no expander";
    homeNode->setExpanded(true);
    ASSERT_EQ(homeNode->childCount(), 1);
    EXPECT_EQ(homeNode->child(0)->text(0), QStringLiteral("Pictures"));
}

TEST_F(OpenSaveGeneralFormTest, TheComposedPathHasABareFileName) {
    ShowOn(dir.Path());
    const struct {
        const char* name;
        bool bare;
    } cases[] = {{"Trip 2024", true}, {"a/b", false}, {"..", false},  {".", false},
                 {"", false},         {"..a", true},  {"a\\b", false}};
    for (const auto& c : cases) {
        // SetText puts the name in the box unfiltered, so slashes and backslashes reach
        // ComposedPath, which must refuse them itself.
        page().Edit2KeyFilter()->SetText(QString::fromLatin1(c.name));
        const QString path = form->ComposedPath(".kvb");
        EXPECT_EQ(path.isEmpty(), !c.bare) << c.name;
        // A bare name saves and hides the form, so it is reset and shown again on each round.
        form->setResult(0);
        form->show();
        page().bt_SaveText()->click();
        // A name that is missing or not bare keeps the dialog open.
        EXPECT_EQ(form->isVisible(), !c.bare) << c.name;
    }
    // A pasted path loses its slashes before it reaches the box: what is left names a file in
    // the chosen folder.
    page().Edit2KeyFilter()->SetText(QString());
    page().Edit2()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("../../etc/x"));
    page().Edit2()->paste();
    // "../../etc/x" loses its three slashes and becomes "....etcx", a plain name inside dir.
    EXPECT_EQ(form->ComposedPath(".kvb"), Q(dir.File("....etcx.kvb")));
    // A pasted ".." is no file name: there is nothing to save under.
    page().Edit2KeyFilter()->SetText(QString());
    QApplication::clipboard()->setText(QStringLiteral("../"));
    page().Edit2()->paste();
    // "../" loses its slash and leaves "..", which ComposedPath refuses by returning an empty
    // string.
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral(".."));
    EXPECT_EQ(form->ComposedPath(".kvb"), QString());
}

TEST_F(OpenSaveGeneralFormTest, DeleteMovesTheClickedFileToTheTrashAfterConfirmation) {
    MakeIssueFolder();
    test::TrashAnswer answer;
    // ScopedTrashConfirmation sends the delete question to answer, which records each path asked
    // about and replies with answer.answer.
    ScopedTrashConfirmation confirmation(answer);
    ShowOn(dir.Path());
    page().ListBox1()->setCurrentRow(2);

    answer.answer = false;
    page().bt_DeleteFile()->click();
    EXPECT_EQ(answer.asked, QStringList{Q(dir.File("TRIP.KVB"))});
    EXPECT_TRUE(test::PathExists(dir.File("TRIP.KVB")));
    // Refusing keeps the file on disk, the listing unchanged and row 2 still selected.
    EXPECT_EQ(page().ListBox1()->currentRow(), 2);

    answer.answer = true;
    page().bt_DeleteFile()->click();
    EXPECT_FALSE(test::PathExists(dir.File("TRIP.KVB")));
    // The file lands in the trash under the scoped home, not in the trash of the real home.
    EXPECT_TRUE(test::PathExists(home.Home() + "/.local/share/Trash/files/TRIP.KVB"));
    EXPECT_EQ(Rows(page().ListBox1()), (QStringList{"A.kvb", "b.kvb"}));
    EXPECT_EQ(page().ListBox1()->currentRow(), 1) << "the row index is lowered to the last row";
    // Row 1 is now b.kvb, so the name box shows "b" without its extension.
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("b"));
    EXPECT_EQ(page().Label7()->text(), QStringLiteral("Files Count: 2"));
}

TEST_F(OpenSaveGeneralFormTest, CreateFolderMakesTheFolderAndBrowsesToIt) {
    MakeIssueFolder();
    ShowOn(dir.Path());
    page().Edit1()->setText(QStringLiteral("New Trip"));
    page().bt_CreateFolder()->click();
    EXPECT_TRUE(QFileInfo(Q(dir.File("New Trip"))).isDir());
    EXPECT_EQ(page().ExplorerTree1()->SelectedPath(), Q(dir.File("New Trip")));
    // The new folder is empty, so nothing is listed and the panel appears.
    EXPECT_EQ(page().ListBox1()->count(), 0);
    EXPECT_TRUE(page().Panel2()->isVisible());

    // A name that makes no folder inside the chosen one (a path, a name a file holds) creates
    // nothing, says why, and the tree stays.
    test::WriteFileBytes(dir.File("New Trip/blocker"), "x");
    test::ErrorRecorder recorder;
    ScopedErrorReporter errors(recorder);
    const struct {
        const char* name;
        const char* reason;
    } rows[] = {{"blocker/inner", "a folder name cannot be"},
                {"../../escape", "a folder name cannot be"},
                {"blocker", "File exists"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        recorder.errors.clear();
        page().Edit1()->setText(QString::fromUtf8(row.name));
        page().bt_CreateFolder()->click();
        EXPECT_EQ(page().ExplorerTree1()->SelectedPath(), Q(dir.File("New Trip")));
        ASSERT_EQ(recorder.errors.size(), 1u);
        // Each error begins with the quoted name as typed, followed by the reason.
        EXPECT_EQ(
            recorder.errors[0].find("Cannot create folder \"" + std::string(row.name) + "\": "), 0u)
            << recorder.errors[0];
        EXPECT_NE(recorder.errors[0].find(row.reason), std::string::npos) << recorder.errors[0];
    }
    // From dir/New Trip, "../../escape" resolves to the folder above dir, which must still hold no
    // escape entry.
    EXPECT_FALSE(QFileInfo::exists(Q(dir.File("../escape"))));
}

TEST_F(OpenSaveGeneralFormTest, LooksAsDesignedAndIsDraggedByItsCaption) {
    EXPECT_EQ(form->ClientSize(), QSize(506, 411));
    EXPECT_EQ(page().DrawPanel()->Caption(), QStringLiteral("Open Notebook"));
    EXPECT_EQ(page().ExplorerTree1()->geometry(), QRect(7, 44, 241, 244));
    EXPECT_EQ(page().ListBox1()->geometry(), QRect(255, 44, 241, 244));
    EXPECT_EQ(page().Panel2()->size(), QSize(217, 81));
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("My Notebook"));
    EXPECT_EQ(page().bt_Exit()->Hint(), QStringLiteral("Exit"));
    EXPECT_EQ(page().bt_CreateFolder()->Hint(), QStringLiteral("Create New Folder"));
    EXPECT_EQ(page().bt_DeleteFile()->Hint(), QStringLiteral("Delete File"));
    EXPECT_EQ(page().Label2()->text(), QStringLiteral("Disks & Folders:"));
    // The Open and Save buttons occupy the same rectangle.
    EXPECT_EQ(page().bt_OpenText()->geometry(), page().bt_SaveText()->geometry());

    // First show: no folder in the tree, nothing listed.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // At the first show no folder is chosen, so nothing is listed, the panel shows, and the count
    // label stays empty.
    EXPECT_TRUE(page().ExplorerTree1()->SelectedPath().isEmpty());
    EXPECT_TRUE(page().Panel2()->isVisible());
    EXPECT_TRUE(page().Label7()->text().isEmpty());

    const QPoint start = form->pos();
    // Pressing at (50,10) starts a drag. Moving to (70,2) shifts the form by the same (20,-8), and
    // releasing ends the drag.
    QTest::mousePress(page().DrawPanel(), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(page().Drag()->DragActive, 1);
    QTest::mouseMove(page().DrawPanel(), QPoint(70, 2));
    EXPECT_EQ(form->pos(), start + QPoint(20, -8));
    QTest::mouseRelease(page().DrawPanel(), Qt::LeftButton, {}, QPoint(70, 2));
    EXPECT_EQ(page().Drag()->DragActive, 0);
}

}  // namespace
}  // namespace kn
