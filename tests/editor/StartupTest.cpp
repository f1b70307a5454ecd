/*
 * Tests of the editor's start-up, each built on EditorFixture: a test calls Start, with optional
 * command-line arguments and a hook run on the main window before use, then inspects the window,
 * its dialogs and its parts through form(), parts(), store() and program. The checks cover the
 * dialogs made at start, the first state of grids and views, the one-second start timer that opens
 * the first command-line path once, and how the exit button and Terminate end the program. The
 * fixture's errors collects reported errors and is cleared by hand between cases.
 */
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

#include "platform/base/Error.h"
#include "tests/mainwindow/EditorFixture.h"

namespace kn::test {
namespace {

// Adds nothing to EditorFixture; it only gives the TEST_F cases a shared fixture name.
class StartupTest : public EditorFixture {};

TEST_F(StartupTest, CreatesItsEightWindowsOnceInOrder) {
    Start();
    struct Expected {
        const char* className;
        const char* name;
        QSize client;
    } const expected[] = {
        {"kn::TInfoForm", "InfoForm", {304, 105}},
        {"kn::TOpenSaveGeneralForm", "OpenSaveGeneralForm", {506, 411}},
        {"kn::TTransparentForm", "TransparentForm", {437, 401}},
        {"kn::TSaveDialogForm", "SaveDialogForm", {640, 505}},
        {"kn::TPrintForm", "PrintForm", {631, 517}},
        {"kn::TAboutBox", "AboutBox", {244, 347}},
        {"kn::TDirectoryDialogForm", "DirectoryDialogForm", {389, 470}},
    };
    // The dialogs belong to the main window, created after it, in this order.
    const auto dialogs = form().findChildren<TFramelessForm*>(Qt::FindDirectChildrenOnly);
    // Qt returns direct children in the order they were parented, so comparing index i with
    // expected[i] checks the creation order as well as the count.
    ASSERT_EQ(dialogs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(dialogs[i]->metaObject()->className(), expected[i].className);
        EXPECT_EQ(dialogs[i]->objectName(), expected[i].name);
        EXPECT_EQ(dialogs[i]->ClientSize(), expected[i].client) << expected[i].name;
        EXPECT_FALSE(dialogs[i]->isVisible());
    }
    // The program's named pointers must be the first and last of these children, not a second set
    // of dialogs.
    EXPECT_EQ(static_cast<QWidget*>(program->InfoForm), dialogs[0]);
    EXPECT_EQ(static_cast<QWidget*>(program->DirectoryDialogForm), dialogs[6]);
    EXPECT_TRUE(form().windowFlags() & Qt::FramelessWindowHint);
    // The frameless main window never shrinks below 760 by 495, and starts at least that large.
    EXPECT_EQ(form().minimumSize(), QSize(760, 495));
    EXPECT_GE(form().width(), 760);
    EXPECT_GE(form().height(), 495);
}

TEST_F(StartupTest, TheNotebookDialogListsExecutablesWhileExeModeIsOne) {
    Start();
    EXPECT_EQ(program->OpenSaveGeneralForm->ListedExtension(), ".kvb");
    // The listed extension follows the held ExeMode each time it is read: 1 gives ".exe", back to
    // 0 gives ".kvb".
    parts().Held.SetExeMode(1);
    EXPECT_EQ(program->OpenSaveGeneralForm->ListedExtension(), ".exe");
    parts().Held.SetExeMode(0);
    EXPECT_EQ(program->OpenSaveGeneralForm->ListedExtension(), ".kvb");
}

TEST_F(StartupTest, WindowSetUpLeavesHeadersIptcNamesAndNoEditing) {
    Start();
    for (TStringGrid* grid :
         {parts().Info.StringGrid1(), parts().Info.StringGrid2(), parts().Info.StringGrid3()}) {
        // All three grids get the same header row, and their first value cell starts empty.
        EXPECT_EQ(grid->Cells(0, 0), "Property name");
        EXPECT_EQ(grid->Cells(1, 0), "Value");
        EXPECT_FALSE(grid->CellEditing()) << grid->objectName().toStdString();
        EXPECT_EQ(grid->Cells(1, 1), "");
    }
    // Row counts include the header row, so the IPTC grid holds 31 named rows, up to "Image Type"
    // at row 31.
    EXPECT_EQ(parts().Info.StringGrid1()->RowCount(), 48);
    EXPECT_EQ(parts().Info.StringGrid2()->RowCount(), 32);
    EXPECT_EQ(parts().Info.StringGrid3()->RowCount(), 39);
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 1), "Object name");
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 6),
              QString::fromUtf8("Time Created (HHMMSS\u00B1HHMM)"));
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 31), "Image Type");
    // The EXIF grid has no labels at start; they are filled only once an image is selected.
    EXPECT_EQ(parts().Info.StringGrid1()->Cells(0, 1), "") << "EXIF labels come with a selection";

    EXPECT_EQ(parts().Info.PageControl1()->currentIndex(), 0);
    EXPECT_EQ(parts().Info.PageControl1()->tabText(3), "Add Notes");
    EXPECT_TRUE(parts().Info.cb_AddThumbnail()->isChecked());
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
    EXPECT_TRUE(parts().Preview.ImageView1()->IsEmpty());
    EXPECT_EQ(parts().Preview.ZoomLabel()->text(), "Zoom:");
    EXPECT_EQ(parts().Notes.ed_Annotation()->maxLength(), 50);
    EXPECT_TRUE(form().Notebook.Notes().empty());
    EXPECT_EQ(parts().Held.ExeMode(), 0);

    TThumbView& strip = *parts().Strip.ThumbView1();
    // The visible strip stores thumbnails; the hidden second view stores full images.
    EXPECT_EQ(strip.StoreType(), TStoreType::istThumb);
    EXPECT_EQ(parts().Strip.ThumbView2()->StoreType(), TStoreType::istNormal);
    EXPECT_FALSE(parts().Strip.ThumbView2()->isVisible());
    EXPECT_EQ(strip.SelectionColor(), QColor(0, 128, 64));
    EXPECT_FALSE(strip.CellBackground());
    EXPECT_EQ(strip.TopTextFont().family(), "Carlito");
    EXPECT_TRUE(strip.TopTextFont().bold());
    EXPECT_EQ(strip.TopTextFont().pixelSize(), 14);
    EXPECT_FALSE(strip.BottomTextFont().bold());
    EXPECT_EQ(strip.Layout().thumbWidth, 120);
    EXPECT_EQ(strip.Layout().horizBorder, 10);
    EXPECT_EQ(strip.Layout().upperGap, 8);
    EXPECT_EQ(strip.Layout().gridWidth, -1);

    const std::vector<QWidget*> hiddenAtStart = {
        parts().Frame.ButtonsPanel(), parts().Frame.AlbumPanel(), parts().Frame.ImagesPanel(),
        parts().Preview.ImageView1(), parts().Rename.pn_Rename(), parts().Strip.bt_Down(),
        parts().Strip.bt_App()};
    for (QWidget* hidden : hiddenAtStart)
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // The scroll-down timer is configured at 75 ms but idle until something starts it.
    EXPECT_FALSE(parts().Strip.TimerDown()->isActive());
    EXPECT_EQ(parts().Strip.TimerDown()->interval(), 75);
}

TEST_F(StartupTest, CommandLineOpensOnlyTheFirstPathOnceAfterTheStartTimer) {
    struct Case {
        std::vector<std::string> arguments;
        bool openingFails;
        std::vector<std::string> opened;
        size_t errorCount;
    } const cases[] = {
        {{}, false, {}, 0},
        {{"/tmp/one notebook.kvb"}, false, {"/tmp/one notebook.kvb"}, 0},
        {{"first.kvb", "second.kvb"}, false, {"first.kvb"}, 0},
        {{"/nowhere/missing.kvb"}, true, {"/nowhere/missing.kvb"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no argument" : c.arguments.front());
        errors.errors.clear();
        std::vector<std::string> opened;
        // The hook replaces OpenNotebookHandler before the window shows, so no real notebook is
        // read and each call is recorded.
        Start(c.arguments, [&](TMainForm& window) {
            // Like the real opening, the recorder disarms the start timer first.
            window.OpenNotebookHandler = [&, w = &window](const std::string& path) {
                // Stopping the timer here keeps it from firing again; without it the wait below
                // would record the path twice.
                w->StartTimer->stop();
                opened.push_back(path);
                // A thrown Error must be reported once through errors while the window stays open.
                if (c.openingFails)
                    throw Error("Cannot open \"" + path + "\": No such file or directory");
            };
        });
        EXPECT_EQ(parts().StartTimer()->interval(), 1000);
        // The timer is armed only when there is a path to open.
        EXPECT_EQ(parts().StartTimer()->isActive(), !c.arguments.empty());
        EXPECT_TRUE(opened.empty()) << "nothing opens before the timer fires";
        if (!c.arguments.empty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 3000));
        }
        // Longer than the 1000 ms interval, so a second tick would show up in opened.
        QTest::qWait(1300);  // a second period: the timer must not fire again
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(errors.errors.size(), c.errorCount);
        EXPECT_FALSE(parts().StartTimer()->isActive());
        EXPECT_TRUE(form().isVisible()) << "the program goes on";
        // The window shows once per run: showing it again does not arm the timer again.
        form().hide();
        // Showing the window again must not re-arm the timer.
        form().show();
        EXPECT_FALSE(parts().StartTimer()->isActive());
        // Destroys the editor so the next case starts from a fresh program.
        program.reset();
    }
}

TEST_F(StartupTest, ClosingTheMainWindowEndsWithoutQuestions) {
    Start();
    const char* notes[] = {"a|", "", "b|c|"};
    for (const char* note : notes) {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // Notes "a|", "", "b|c|" must all end empty after the exit button, with no error or
        // question raised.
        form().Notebook.SetNote(store().AppendPixels(picture, TImageParams(), "photo"), note);
    }
    QTest::mouseClick(parts().Frame.bt_Exit(), Qt::LeftButton);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(form().acceptDrops());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(StartupTest, StripCaptionsAndTheProgressWindowPlace) {
    Start();
    TThumbView& strip = *parts().Strip.ThumbView1();
    for (int i = 0; i < 3; ++i) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        store().AppendPixels(picture, TImageParams(), QString("photo%1.jpg").arg(i));
    }
    store().SetTopText(1, "stale");
    // Removing the first image shifts the rest, so renumbering replaces "stale" with "Frame 2" and
    // photo1.jpg becomes frame 1.
    form().Notebook.Remove(0);
    form().NumberFrames();
    EXPECT_EQ(strip.TopText(0), "Frame 1");
    EXPECT_EQ(strip.TopText(1), "Frame 2");
    EXPECT_EQ(strip.BottomText(0), "photo1.jpg");
    // A 300 by 200 picture scaled to the 120 thumb width keeps its ratio: 120 by 80.
    EXPECT_EQ(strip.Thumbnail(0).size(), QSize(120, 80));

    // The progress window comes up centred over the main window, wherever that is.
    form().move(40, 30);
    // Lets the move take effect before the progress window is placed.
    QTest::qWait(10);
    program->InfoForm->ShowNow();
    const QPoint offset = program->InfoForm->geometry().center() - form().geometry().center();
    // A few pixels of leeway for frame rounding in the centring.
    EXPECT_LE(offset.manhattanLength(), 4);
    program->InfoForm->hide();
}

TEST_F(StartupTest, TerminateClosesAnOpenModalBoxAndTheMainWindow) {
    Start();
    bool boxClosed = false;
    // Fires while box.exec runs its own loop; Terminate must end that loop so exec returns and
    // boxClosed is set.
    QTimer::singleShot(50, [&] { program->Terminate(); });
    RunGuarded([&] {
        QMessageBox box(QMessageBox::Critical, "Kelvo Notebook", "Cannot open", QMessageBox::Ok,
                        &form());
        box.exec();
        boxClosed = true;
    });
    EXPECT_TRUE(boxClosed);
    EXPECT_FALSE(form().isVisible());
}

}  // namespace
}  // namespace kn::test
