// The viewer's window in this process: it loads the notebook that a notebook executable carries
// from the folder its stub made, shows it, and deletes that folder; anything else gives one
// error and deletes nothing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <set>

#include "dialogs/InfoForm.h"
#include "platform/base/FileTree.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/viewer/ViewerFixture.h"

namespace kn::test {
namespace {

using ViewerWindowTest = ViewerFixture;

// Runs the path where the stub staged a packed notebook. The condition given to StartViewer holds
// once the folder is gone or any error is recorded, so a failed load also ends the wait, not just
// a successful one.
TEST_F(ViewerWindowTest, LoadsTheStagedNotebookSelectsTheLastImageAndDeletesTheFolder) {
    const std::string folder = StubFolderWith(PackedNotebookFromCreateExe());
    ScopedStagingVariable staging(folder);
    auto viewer = StartViewer([&] { return !PathExists(folder) || !recorder.errors.empty(); });
    TMainForm& form = *viewer->MainForm;
    const WindowParts parts(form);

    // The message after << is only evaluated when the assertion fails, which is when errors is not
    // empty, so front() always has an element.
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    EXPECT_FALSE(PathExists(folder));
    // Nothing of the loading stays under the cache root but the image cache, which holds the
    // images while the viewer runs, in pieces read when they are shown.
    const std::vector<std::string> left = FolderEntries(CacheRootFolder());
    ASSERT_EQ(left.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a starts-with test for the image
    // cache folder's name.
    EXPECT_EQ(left.front().rfind("images.", 0), 0u);
    EXPECT_EQ(FolderEntries(JoinPath(CacheRootFolder(), left.front())),
              (std::vector<std::string>{".lock", "0.img", "1.img", "2.img"}));

    ASSERT_EQ(parts.Strip.ThumbView1()->ImageCount(), 3);
    EXPECT_EQ(parts.Strip.ThumbView2()->ImageCount(), 3);
    EXPECT_TRUE(form.Images->InStep());
    // The second name is not ASCII, so the UTF-8 decoding of the bottom text is checked as well as
    // plain ASCII.
    const char* names[] = {"Harbour", "Дом у моря", "Night"};
    for (int i = 0; i < 3; ++i) {
        // The index runs from 0 while the top text counts from 1: i = 0 must give "Frame 1".
        EXPECT_EQ(parts.Strip.ThumbView1()->TopText(i), QStringLiteral("Frame %1").arg(i + 1));
        EXPECT_EQ(parts.Strip.ThumbView1()->BottomText(i), QString::fromUtf8(names[i]));
        EXPECT_EQ(parts.Strip.ThumbView1()->Params(i).Make, "Camera " + std::to_string(i + 1));
    }
    // Notes are stored with '|' ending each line. The selected image's note "one|" must show in
    // the memo as "one\n".
    EXPECT_EQ(form.Notebook.Notes(),
              (std::vector<std::string>{"", "first line|second line|", "one|"}));
    EXPECT_EQ(parts.Notes.ed_Annotation()->text(), QStringLiteral("Summer 2026"));
    // Index 2 is the last of the three images, and both thumbnail views must agree on it.
    EXPECT_EQ(parts.Strip.ThumbView1()->SelectedImage(), 2);
    EXPECT_EQ(parts.Strip.ThumbView2()->SelectedImage(), 2);
    EXPECT_EQ(parts.Notes.Memo1()->toPlainText(), QStringLiteral("one\n"));
    EXPECT_EQ(parts.Preview.ImageView1()->Image().size(), QSize(200, 120));
    EXPECT_EQ(parts.Status.pn_NumImage()->Caption(), QStringLiteral("Images: 3"));
    // The staged notebook is never named to the user, so the name caption stays empty.
    EXPECT_TRUE(parts.Status.pn_NameNotebook()->Caption().isEmpty());
    EXPECT_FALSE(parts.StartTimer()->isActive());
    EXPECT_FALSE(viewer->InfoForm->isVisible());
    EXPECT_EQ(test::ProgressPage(*viewer->InfoForm).Label2()->text(), QString());

    // The timer was armed once: nothing more happens later.
    QTest::qWait(1300);
    // After the wait there must still be no error, and there must be no second load that could
    // change the count.
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_EQ(parts.Strip.ThumbView1()->ImageCount(), 3);
}

// The viewer's Print Image, from its menu button and from its pop-up menu, opens the print
// window it shares with the editor, holding the image its preview shows.
TEST_F(ViewerWindowTest, PrintImageOpensThePrintWindowWithTheShownImage) {
    const std::string folder = StubFolderWith(PackedNotebookFromCreateExe());
    ScopedStagingVariable staging(folder);
    auto viewer = StartViewer([&] { return !PathExists(folder) || !recorder.errors.empty(); });
    TMainForm& form = *viewer->MainForm;
    const WindowParts parts(form);
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    ASSERT_EQ(parts.Preview.ImageView1()->Image().size(), QSize(200, 120));
    TPrintForm& print = *viewer->PrintForm;
    // Each way of giving the command is run in turn against the same print window, which must
    // close between them.
    for (const std::function<void()>& way : std::vector<std::function<void()>>{
             [&] { parts.Frame.bt_PrintImage()->click(); },
             [&] { parts.Popup.Entry(Command::PrintImage)->trigger(); }}) {
        int shown = 0;
        // The callback checks the print window's contents and then closes it with its own Exit
        // button. That is why the window is hidden afterwards and shown counts exactly one opening
        // per way.
        WhenShown(print, [&] {
            ++shown;
            EXPECT_EQ(test::PrintPage(print).ThumbView2()->ImageCount(), 1);
            // The one image in the print window must have the size of the image in the preview.
            EXPECT_EQ(test::PrintPage(print).ThumbView2()->Bitmap(0).size(), QSize(200, 120));
            EXPECT_EQ(print.PageBitmap().Width(), 2100);
            test::PrintPage(print).bt_Exit()->click();
        });
        way();
        // Lets queued events run before the count and visibility are read.
        QTest::qWait(10);
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(print.isVisible());
    }
    EXPECT_TRUE(recorder.errors.empty());
}

// The viewer hides and takes out what it does not offer; the tests still find each control of
// the shared window once.
TEST_F(ViewerWindowTest, KeepsEveryNamedControlOfTheSharedWindow) {
    TViewerProgram viewer;
    const std::vector<QObject*> every = WindowParts(*viewer.MainForm).EveryPart();
    // The set drops repeated pointers. If two controls were looked up as the same object, the set
    // would be one smaller than the vector.
    EXPECT_EQ(std::set<QObject*>(every.begin(), every.end()).size(), every.size());
}

// This viewer starts with no staging variable, so it has no notebook to load.
TEST_F(ViewerWindowTest, ShowsTheNotebookOnlyAndOffersNoEditingCommand) {
    TViewerProgram viewer;
    TMainForm& form = *viewer.MainForm;
    const WindowParts parts(form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kelvo Davurozi Voziro"));
    // The window title and the menu panel caption carry the same viewer name.
    EXPECT_EQ(parts.Frame.MenuPanel()->Caption(), QStringLiteral("Kelvo Davurozi Voziro"));
    EXPECT_EQ(parts.Frame.MenuPanel()->width(), 175);
    // Drops are refused, so images cannot be added by dragging them onto the window.
    EXPECT_FALSE(form.acceptDrops());
    EXPECT_TRUE(parts.Notes.Memo1()->isReadOnly());
    EXPECT_TRUE(parts.Notes.ed_Annotation()->isReadOnly());
    EXPECT_EQ(parts.Info.PageControl1()->tabText(3), QStringLiteral("Notes"));
    // Editing controls are hidden rather than deleted, since the shared window's parts are still
    // looked up by name.
    for (QWidget* absent : {static_cast<QWidget*>(parts.Frame.bt_Help()),
                            static_cast<QWidget*>(parts.Frame.bt_AddImages()),
                            static_cast<QWidget*>(parts.Frame.bt_Open()),
                            static_cast<QWidget*>(parts.Frame.bt_Save()),
                            static_cast<QWidget*>(parts.Frame.bt_CreateExe()),
                            static_cast<QWidget*>(parts.Frame.bt_Paste()),
                            static_cast<QWidget*>(parts.Frame.bt_Rename()),
                            static_cast<QWidget*>(parts.Frame.bt_Remove()),
                            static_cast<QWidget*>(parts.Frame.bt_RemoveAll()),
                            static_cast<QWidget*>(parts.Notes.bt_ClearNotes()),
                            static_cast<QWidget*>(parts.Notes.SpeedButton15())}) {
        EXPECT_TRUE(absent->isHidden()) << absent->objectName().toStdString();
    }
    // The pop-up menu's editing entries stay in the menu but are disabled.
    for (Command absent :
         {Command::AddImages, Command::OpenNotebook, Command::SaveNotebook, Command::CreateExe,
          Command::Paste, Command::Rename, Command::Remove, Command::ClearAll}) {
        QAction* entry = parts.Popup.Entry(absent);
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    }
    // Commands that only read or export the notebook stay enabled.
    for (Command present : {Command::ViewSelected, Command::Copy, Command::SaveImageAs,
                            Command::SaveAllImages, Command::PrintImage}) {
        QAction* entry = parts.Popup.Entry(present);
        EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
    }
    EXPECT_EQ(viewer.AboutBox->windowTitle(), QStringLiteral("Kelvo Davurozi Voziro"));
    // Without the stub's variable: one error, and the timer does not fire again.
    QTest::qWait(2300);
    // Exactly one error after a wait that is longer than the first test's: the start timer did not
    // report the missing variable a second time.
    ASSERT_EQ(recorder.errors.size(), 1u);
    // The error must name the missing variable.
    EXPECT_NE(recorder.errors.front().find(kStagingVariable), std::string::npos);
}

// The EXIF and IPTC commands are the editor's: they edit the records of the loaded notebook in
// memory, and with no notebook loaded they do nothing.
TEST_F(ViewerWindowTest, MetadataCommandsEditTheLoadedImagesAndNothingWithoutThem) {
    // Makes the EXIF page current for the two EXIF buttons and the other page for the rest, so
    // each click lands with its own tab current.
    const auto clickAll = [](TMainForm& form, std::initializer_list<TSpeedButton*> buttons) {
        const WindowParts parts(form);
        for (TSpeedButton* button : buttons) {
            parts.Info.PageControl1()->setCurrentIndex(
                button == parts.Info.bt_ClearExif() || button == parts.Info.bt_AssignExif() ? 0
                                                                                            : 1);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    {
        auto empty = StartViewer([&] { return !recorder.errors.empty(); });
        TMainForm& form = *empty->MainForm;
        const WindowParts parts(form);
        // The typed cell must survive every click, which shows the commands did nothing without a
        // notebook.
        parts.Info.StringGrid2()->SetCells(1, 3, QStringLiteral("typed"));
        clickAll(form, {parts.Info.bt_AssignExif(), parts.Info.bt_ClearExif(),
                        parts.Info.SpeedButton14(), parts.Info.bt_ClearIPTC()});
        EXPECT_EQ(recorder.errors.size(), 1u) << "only the one about the missing notebook";
        EXPECT_EQ(parts.Info.StringGrid2()->Cells(1, 3), QStringLiteral("typed"));
        EXPECT_EQ(parts.Strip.ThumbView1()->ImageCount(), 0);
    }
    // Clearing the errors lets the second viewer be checked for zero errors.
    recorder.errors.clear();

    const std::string folder = StubFolderWith(PackedNotebookFromCreateExe());
    ScopedStagingVariable staging(folder);
    auto viewer = StartViewer([&] { return !PathExists(folder) || !recorder.errors.empty(); });
    TMainForm& form = *viewer->MainForm;
    const WindowParts parts(form);
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    ASSERT_EQ(parts.Strip.ThumbView1()->SelectedImage(), 2);
    // Image 2's parameters are held in three places: both thumbnail views and the preview. Each
    // copy must receive the edits.
    const auto records = [&parts] {
        return std::vector<const TImageParams*>{&parts.Strip.ThumbView1()->Params(2),
                                                &parts.Strip.ThumbView2()->Params(2),
                                                &parts.Preview.ImageView1()->IOParams()};
    };

    // Row 2 of the EXIF grid holds Make, as the check on Make below shows.
    parts.Info.StringGrid1()->SetCells(1, 2, QStringLiteral("Edited"));
    clickAll(form, {parts.Info.bt_AssignExif()});
    // The EXIF command's refresh fills the IPTC grid again: its cell is typed afterwards.
    parts.Info.StringGrid2()->SetCells(1, 3, QStringLiteral("a;; b"));
    clickAll(form, {parts.Info.SpeedButton14()});
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    for (const TImageParams* record : records()) {
        EXPECT_EQ(record->Make, "Edited");
        ASSERT_EQ(record->IptcInfo.Count(), 2);
        // From "a;; b" the test expects two entries: the empty piece between the semicolons is
        // dropped, and the second entry reads "b" without its leading space.
        EXPECT_EQ(record->IptcInfo.TextOf(1), "b");
        EXPECT_TRUE(record->IptcInfo.UserChanged());
    }
    // Image 1 keeps its own Make, so only the selected image was edited.
    EXPECT_EQ(parts.Strip.ThumbView1()->Params(1).Make, "Camera 2");
    EXPECT_FALSE(parts.Info.ThumbImage()->IsEmpty()) << "a new EXIF thumbnail";

    clickAll(form, {parts.Info.bt_ClearIPTC(), parts.Info.bt_ClearExif()});
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    for (const TImageParams* record : records()) {
        EXPECT_EQ(record->IptcInfo.Count(), 0);
        EXPECT_EQ(record->Make, "");
        // Passes both when there is no thumbnail object and when it is empty.
        EXPECT_FALSE(record->ExifThumbnail && !record->ExifThumbnail->Empty());
    }
    EXPECT_EQ(parts.Info.StringGrid1()->Cells(1, 2), QString());
    EXPECT_EQ(parts.Info.StringGrid2()->Cells(1, 3), QString());
    EXPECT_TRUE(parts.Info.ThumbImage()->IsEmpty());

    // The edits last until the viewer ends: it has no notebook to save them into and closes
    // without a question.
    EXPECT_TRUE(form.Notebook.Modified());
    // Messages are cleared so that the check after close sees only a question that closing itself
    // asked.
    recorder.messages.clear();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ViewerWindowTest, AboutShowsTheViewersNameAtTheScreensCentreUntilOk) {
    TViewerProgram viewer;
    TMainForm& form = *viewer.MainForm;
    const WindowParts parts(form);
    form.setGeometry(10, 10, 800, 520);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TAboutBox& box = *viewer.AboutBox;
    QString shownName;
    QPoint shownCentre;
    // The check on shownName straight after the bt_About click relies on the click returning only
    // once the box is answered. The timer, started before the click, polls every 5 ms until the
    // box is the active modal widget, then stops, records what is shown and clicks OK.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &box)
            return;
        answer.stop();
        shownName = test::AboutPage(box).ProductName()->text();
        shownCentre = box.frameGeometry().center();
        QTest::mouseClick(test::AboutPage(box).bt_OKAbout(), Qt::LeftButton);
    });
    answer.start(5);
    QTest::mouseClick(parts.Frame.bt_About(), Qt::LeftButton);
    EXPECT_EQ(shownName, QStringLiteral("Kelvo Davurozi Voziro"));
    // Allows one pixel of rounding between the box's centre and the centre of the screen's
    // available area.
    EXPECT_LE((shownCentre - form.screen()->availableGeometry().center()).manhattanLength(), 1);
    // 1 is the result that the OK click leaves.
    EXPECT_EQ(box.result(), 1);

    // It tells what a published notebook needs, which is no distribution and no library but the
    // C library, on lines that fit the box.
    QLabel* label = AboutPage(box).Label1();
    const QString requirements = label->text();
    // Newlines become spaces so that a phrase broken across lines still matches.
    const QString needs = QString(requirements).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const char* part :
         {"x86-64", "Linux with the GNU C library 2.36 or newer", "X11 or Wayland desktop"}) {
        EXPECT_TRUE(needs.contains(QString::fromLatin1(part))) << needs.toStdString();
    }
    for (const char* absent : {"Debian", "Qt", "Magick"})
        EXPECT_FALSE(needs.contains(QString::fromLatin1(absent))) << needs.toStdString();
    // Eight pieces means seven line breaks.
    EXPECT_EQ(requirements.split(QLatin1Char('\n')).size(), 8);
    // The text's height at the label's width must fit the label, with one pixel of slack.
    EXPECT_LE(label->heightForWidth(label->width()), label->height() + 1);
}

TEST_F(ViewerWindowTest, AHostileNotebookOrAForeignFolderGivesOneErrorAndDeletesNothing) {
    struct Row {
        const char* what;
        bool foreignFolder;
        std::string kvt;
    };
    const std::string good = PackedNotebookFromCreateExe();
    // The first entry's name is rewritten to a path that climbs out of the staging folder.
    std::string entryOutside = good;
    // An entry name that climbs out of the folder: the first entry's name is rewritten.
    const size_t at = entryOutside.find("CompImage.spt");
    ASSERT_NE(at, std::string::npos);
    // Both "CompImage.spt" and "../../escaped" have 13 characters, so the pack keeps its length
    // and every offset in it.
    entryOutside.replace(at, 13, "../../escaped");
    const Row rows[] = {
        {"not a pack", false, "this is not a notebook"},
        {"truncated", false, good.substr(0, good.size() / 2)},
        {"entry climbing out", false, entryOutside},
        {"folder not made by the stub", true, good},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recorder.errors.clear();
        TempDir outside;
        std::string folder;
        if (row.foreignFolder) {
            // Made by hand outside the cache root, holding only the packed notebook and no lock
            // file.
            folder = outside.File("KelvoNotebook_Temp_foreign");
            mkdir(folder.c_str(), 0700);
            WriteFileBytes(JoinPath(folder, kPackedNotebookName), row.kvt);
        } else {
            folder = StubFolderWith(row.kvt);
        }
        ScopedStagingVariable staging(folder);
        auto viewer = StartViewer([&] { return !recorder.errors.empty(); });
        // Waiting after the first error gives time for a second error or any deletion to show up.
        QTest::qWait(1200);

        ASSERT_EQ(recorder.errors.size(), 1u);
        if (!row.foreignFolder) {
            // The user opened an executable and never sees the staged notebook: it is not named.
            EXPECT_EQ(recorder.errors[0].rfind("Cannot open the notebook: it is damaged (", 0), 0u)
                << recorder.errors[0];
            // The message must not show the cache root path.
            EXPECT_EQ(recorder.errors[0].find(CacheRootFolder()), std::string::npos);
        }
        // The stub's folder keeps its lock file and the pack, and the foreign folder keeps just
        // the pack: nothing is deleted in either case.
        const std::vector<std::string> kept =
            row.foreignFolder ? std::vector<std::string>{kPackedNotebookName}
                              : std::vector<std::string>{kFolderLockName, kPackedNotebookName};
        EXPECT_EQ(FolderEntries(folder), kept);
        // The pack's bytes are left exactly as written.
        EXPECT_EQ(ReadFileBytes(JoinPath(folder, kPackedNotebookName)), row.kvt);
        EXPECT_EQ(FolderEntries(outside.Path()),
                  row.foreignFolder ? std::vector<std::string>{"KelvoNotebook_Temp_foreign"}
                                    : std::vector<std::string>{});
        // The climbing entry name must not have written a file above the cache root.
        EXPECT_FALSE(PathExists(JoinPath(home.CacheHome(), "escaped")));
        // Under the cache root only the stub's folder (when it is there) remains.
        const std::vector<std::string> left = FolderEntries(CacheRootFolder());
        EXPECT_EQ(left, row.foreignFolder ? std::vector<std::string>{}
                                          : std::vector<std::string>{FileNameOf(folder)});
        EXPECT_EQ(WindowParts(*viewer->MainForm).Strip.ThumbView1()->ImageCount(), 0);
        EXPECT_FALSE(viewer->InfoForm->isVisible());
        // The test removes the stub's folder itself, so the next row's cache root check starts
        // empty.
        if (!row.foreignFolder)
            RemoveTree(folder);
    }
}

}  // namespace
}  // namespace kn::test
