/*
 * Drives the open and save image dialog against real files in a temporary folder under a temporary
 * home, checking listed rows, previews, writes, deletions and the state kept between showings.
 * Each test gets a fresh TSaveDialogForm; page() wraps it in a SaveDialogPage accessor on each
 * call, so it always reaches the current form's children. Errors go to recorder through the errors
 * scope, while messages, trash confirmations and the transparent-colour picker are answered by
 * test doubles instead of a user. Tests choose a mode with SetUpOpenMode or SetUpSaveMode and
 * point the folder tree before showing, since the rows are read from the tree's selected folder.
 */
#include "dialogs/SaveDialogForm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <memory>

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "dialogs/DialogParts.h"
#include "dialogs/ImageFileTypes.h"
#include "dialogs/TransparentForm.h"
#include "platform/base/Notifier.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Q;
using test::Rows;

class SaveDialogFormTest : public ::testing::Test {
protected:
    // The form is built in the body, after errors is in place, so reports made while it is built
    // are recorded.
    SaveDialogFormTest() : errors(recorder) { form = std::make_unique<TSaveDialogForm>(); }
    test::SaveDialogPage page() const { return test::SaveDialogPage(*form); }
    void ShowOn(const std::string& folder) {
        // Fails the test if the folder cannot be selected in the tree; the form is shown only
        // after the tree points at it.
        ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(folder)));
        form->show();
    }
    // Setting the current row is enough to trigger the preview the tests check, with no mouse
    // position needed.
    void ClickRow(int row) { page().ListBox1()->setCurrentRow(row); }
    // A double click as the pointer makes it: press, release, then the second press.
    static void DoubleClick(QListWidget* list, QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    test::ScopedUserHome home;
    test::TempDir dir;
    test::ErrorRecorder recorder;
    ScopedErrorReporter errors;
    std::unique_ptr<TSaveDialogForm> form;
};

TEST_F(SaveDialogFormTest, ListsTheNineteenExtensionsWithTheirIcons) {
    // Only a.bmp is a real image; the rest carry text, since listing goes by extension and only
    // the first row is decoded at once.
    test::WriteImage(dir.File("a.bmp"), 7, 5);
    for (const char* name :
         {"PHOTO.JPG", "b.jpeg", "c.jpe", "d.jif",  "e.jp2", "f.j2k",      "g.jpc",
          "h.j2c",     "i.png",  "j.gif", "k.ico",  "l.emf", "m.wmf",      "n.psd",
          "o.tga",     "p.pcx",  "q.tif", "r.tiff", "s.txt", ".hidden.jpg"})
        test::WriteFileBytes(dir.File(name), "not decoded here");
    // A folder named like an image, a .txt file and a hidden .jpg must all be left out.
    QDir().mkdir(Q(dir.File("x.jpg")));
    form->SetUpOpenMode();
    ShowOn(dir.Path());

    // TIFF files are listed: the dialog writes them, so one it could replace is always in view.
    const QStringList expected = {"a.bmp", "b.jpeg",    "c.jpe", "d.jif", "e.jp2",
                                  "f.j2k", "g.jpc",     "h.j2c", "i.png", "j.gif",
                                  "k.ico", "l.emf",     "m.wmf", "n.psd", "o.tga",
                                  "p.pcx", "PHOTO.JPG", "q.tif", "r.tiff"};
    // Rows sort by name without regard to case, so PHOTO.JPG falls between p.pcx and q.tif.
    EXPECT_EQ(Rows(page().ListBox1()), expected);
    EXPECT_EQ(form->FilesCount(), 19);
    EXPECT_EQ(page().Label7()->text(), QStringLiteral("Files Count: 19"));
    // One icon index per extension: the JPEG names share one, as do the two TIFF and the two
    // metafile extensions.
    const std::vector<int> icons = {2, 3, 3, 3, 3, 3, 3, 3, 4, 5, 6, 7, 7, 8, 9, 11, 3, 10, 10};
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(ImageIconIndex(expected[i]), icons[i]) << expected[i].toStdString();
    // RowIcons holds 12 entries, above the largest index used here, 11.
    EXPECT_EQ(form->RowIcons().size(), 12u);

    // Row 0 is previewed at once.
    EXPECT_EQ(page().ListBox1()->currentRow(), 0);
    EXPECT_EQ(page().Label10()->text(), QStringLiteral("a.bmp"));
    // The label reports the decoded size of a.bmp, 7 x 5.
    EXPECT_EQ(page().Label6()->text(), QStringLiteral("Width: 7; Height: 5"));
    EXPECT_EQ(page().FileImage()->Image().size(), QSize(7, 5));
    EXPECT_EQ(page().Label4()->text(), Q(dir.File("a.bmp")));
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(SaveDialogFormTest, EachClickedRowIsPreviewedAndAFailedPreviewShowsItsError) {
    test::WriteImage(dir.File("a.png"), 3, 2);
    test::WriteImage(dir.File("c.bmp"), 9, 4);
    // The broken file sits between two good ones, so a failed preview is followed by a good one.
    test::WriteFileBytes(dir.File("b.jpg"), "not a jpeg at all");
    form->SetUpOpenMode();
    ShowOn(dir.Path());
    EXPECT_EQ(page().Label6()->text(), QStringLiteral("Width: 3; Height: 2"));

    ClickRow(1);
    // Exactly one error naming the file; the old preview is cleared and its size label emptied,
    // while the form stays open.
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_NE(recorder.errors[0].find(dir.File("b.jpg")), std::string::npos) << recorder.errors[0];
    EXPECT_TRUE(page().FileImage()->IsEmpty());
    EXPECT_TRUE(page().Label6()->text().isEmpty());
    EXPECT_EQ(page().Label10()->text(), QStringLiteral("b.jpg"));
    EXPECT_TRUE(form->isVisible());

    ClickRow(2);
    EXPECT_EQ(page().Label6()->text(), QStringLiteral("Width: 9; Height: 4"));
    EXPECT_EQ(page().Label10()->text(), QStringLiteral("c.bmp"));
    // The good preview after the failure adds no error, so the failure leaves nothing stuck.
    EXPECT_EQ(recorder.errors.size(), 1u);
}

// A photo taken on its side is previewed upright, with its upright size, as the strip and the
// preview show it: the blue band along its stored left edge comes to stand where the turn puts
// it.
TEST_F(SaveDialogFormTest, ThePreviewTurnsThePictureByItsOrientation) {
    // Each row gives an EXIF orientation and where the band must land: 1 leaves it, 3 turns half
    // round, 6 and 8 turn a quarter and swap width and height.
    const struct {
        int orientation;
        QSize shown;
        QPoint blue;  // a point of the band in the shown picture
        QPoint red;
    } rows[] = {
        {1, {900, 600}, {20, 300}, {800, 300}},
        {3, {900, 600}, {880, 300}, {100, 300}},
        {6, {600, 900}, {300, 20}, {300, 800}},
        {8, {600, 900}, {300, 880}, {300, 100}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.orientation);
        test::TempDir folder;
        const std::string path = folder.File("photo.jpg");
        QImage picture(900, 600, QImage::Format_RGB32);
        picture.fill(QColor(220, 30, 30));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 100; ++x)
                picture.setPixelColor(x, y, QColor(30, 30, 220));
        TImageParams params;
        params.HasExif = true;
        SaveImageFile(path, BitmapFromQImage(picture), params);
        // -Orientation#= writes the numeric value; -q -q and the empty-output check make any
        // warning fail the test.
        ASSERT_EQ(test::CommandOutput("exiftool -q -q -overwrite_original -Orientation#=" +
                                      std::to_string(row.orientation) + " '" + path + "' 2>&1"),
                  "");
        form->SetUpOpenMode();
        ShowOn(folder.Path());
        const QImage& shown = page().FileImage()->Image();
        EXPECT_EQ(shown.size(), row.shown);
        EXPECT_EQ(
            page().Label6()->text(),
            QStringLiteral("Width: %1; Height: %2").arg(row.shown.width()).arg(row.shown.height()));
        // Thresholds rather than exact colours allow for JPEG compression.
        EXPECT_GT(shown.pixelColor(row.blue).blue(), 150);
        EXPECT_GT(shown.pixelColor(row.red).red(), 150);
        EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
        // Hiding lets the next row set up and show the form on its own folder.
        form->hide();
    }
}

TEST_F(SaveDialogFormTest, OpenModeAndSaveModeAndTheirResults) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        test::WriteImage(dir.File(name), 4, 4);

    form->SetUpOpenMode();
    // Open mode uses a height of 352; save mode below sets 508.
    EXPECT_EQ(form->height(), 352);
    EXPECT_EQ(page().DrawPanel()->Caption(), QStringLiteral("Open Image"));
    ShowOn(dir.Path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(page().bt_OpenImage()->isVisible());
    EXPECT_TRUE(page().bt_CancelOpen()->isVisible());
    // Several rows picked: the caller reads them under the tree's folder.
    page().ListBox1()->item(0)->setSelected(true);
    page().ListBox1()->item(2)->setSelected(true);
    page().bt_OpenImage()->click();
    EXPECT_FALSE(form->isVisible());
    // Open gives result 6, save 1 and every cancel 2, as checked in the rest of this test.
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(form->ChosenImagePath(), Q(dir.File("a.png")));
    // ChosenImagePath is the first selected row; SelectedPaths lists every selected row in list
    // order.
    EXPECT_EQ(form->SelectedPaths(), (QStringList{Q(dir.File("a.png")), Q(dir.File("c.png"))}));
    EXPECT_TRUE(page().FileImage()->IsEmpty()) << "every close empties the previews";

    // A double click on a row opens in open mode ...
    form->show();
    const QRect second = page().ListBox1()->visualItemRect(page().ListBox1()->item(1));
    DoubleClick(page().ListBox1(), second.center());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(form->ChosenImagePath(), Q(dir.File("b.png")));

    // ... and only picks the row in save mode.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    form->SetUpSaveMode(picture);
    EXPECT_EQ(form->height(), 508);
    EXPECT_EQ(page().DrawPanel()->Caption(), QStringLiteral("Save Image"));
    EXPECT_EQ(page().SavingImage()->Image().size(), QSize(30, 20));
    // Resetting to 0 makes an unchanged 0 show that the double click did not close the dialog.
    form->setResult(0);
    form->show();
    EXPECT_FALSE(page().bt_OpenImage()->isVisible());
    EXPECT_TRUE(page().bt_SaveImage()->isVisible());
    const QRect third = page().ListBox1()->visualItemRect(page().ListBox1()->item(2));
    DoubleClick(page().ListBox1(), third.center());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(page().Label10()->text(), QStringLiteral("c.png"));

    page().bt_SaveImage()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(page().SavingImage()->IsEmpty());
    // The default name Image with the first format writes Image.bmp into the tree's folder,
    // complete by the time the dialog closes.
    EXPECT_EQ(QImage(Q(dir.File("Image.bmp"))).size(), QSize(30, 20)) << "written before closing";

    // A write that fails (a folder stands where the file should go) keeps the dialog open with
    // its pictures.
    ASSERT_TRUE(QFile::remove(Q(dir.File("Image.bmp"))));
    ASSERT_TRUE(QDir().mkdir(Q(dir.File("Image.bmp"))));
    form->SetUpSaveMode(picture);
    form->setResult(0);
    form->show();
    page().bt_SaveImage()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(page().SavingImage()->IsEmpty());
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_NE(recorder.errors[0].find(dir.File("Image.bmp")), std::string::npos)
        << recorder.errors[0];
    recorder.errors.clear();

    // Both save-mode cancel buttons close with result 2.
    for (TSpeedButton* cancel : {page().bt_CancelSave(), page().bt_Exit()}) {
        form->setResult(0);
        form->show();
        cancel->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), 2);
    }
    form->SetUpOpenMode();
    form->show();
    page().bt_CancelOpen()->click();
    EXPECT_EQ(form->result(), 2);
}

TEST_F(SaveDialogFormTest, DeleteMovesTheFileToTheTrashAndKeepsThePlace) {
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"})
        test::WriteImage(dir.File(name), 2, 2);
    test::TrashAnswer answer;
    // Confirmations go to answer, which records each asked path and replies with answer.answer.
    ScopedTrashConfirmation confirmation(answer);
    form->SetUpOpenMode();
    ShowOn(dir.Path());

    // The last row is chosen so a removal must move the current row back to the new last row.
    ClickRow(4);
    // A No keeps the file, the row count and the current row.
    answer.answer = false;
    page().bt_DeleteFile()->click();
    EXPECT_EQ(page().ListBox1()->count(), 5);
    EXPECT_EQ(page().ListBox1()->currentRow(), 4);
    EXPECT_TRUE(test::PathExists(dir.File("5.png")));

    answer.answer = true;
    page().bt_DeleteFile()->click();
    EXPECT_EQ(answer.asked.back(), Q(dir.File("5.png")));
    EXPECT_FALSE(test::PathExists(dir.File("5.png")));
    // The file lands in the freedesktop trash under the test home rather than being removed
    // outright.
    EXPECT_TRUE(test::PathExists(home.Home() + "/.local/share/Trash/files/5.png"));
    EXPECT_EQ(Rows(page().ListBox1()), (QStringList{"1.png", "2.png", "3.png", "4.png"}));
    EXPECT_EQ(page().ListBox1()->currentRow(), 3);
    EXPECT_EQ(page().Label10()->text(), QStringLiteral("4.png"));

    // Deleting a middle row keeps its index, which now shows the next file, 3.png; the answer is
    // still Yes.
    ClickRow(1);
    page().bt_DeleteFile()->click();
    EXPECT_EQ(Rows(page().ListBox1()), (QStringList{"1.png", "3.png", "4.png"}));
    EXPECT_EQ(page().Label10()->text(), QStringLiteral("3.png"));

    test::TempDir single;
    test::WriteImage(single.File("only.png"), 2, 2);
    // With the only file gone the list is empty, Panel2 shows as it does for any folder with no
    // files, and the count drops to 0.
    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(single.Path())));
    page().bt_DeleteFile()->click();
    EXPECT_EQ(page().ListBox1()->count(), 0);
    EXPECT_TRUE(page().Panel2()->isVisible());
    EXPECT_EQ(page().Label7()->text(), QStringLiteral("Files Count: 0"));
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(SaveDialogFormTest, CreateFolderBrowsesToTheNewEmptyFolder) {
    test::WriteImage(dir.File("a.png"), 2, 2);
    form->SetUpOpenMode();
    ShowOn(dir.Path());
    // The name holds a space, which must be kept as it is.
    page().Edit1()->setText(QStringLiteral("Day 1"));
    page().bt_CreateFolder()->click();
    EXPECT_EQ(form->SaveFolder(), Q(dir.File("Day 1")));
    EXPECT_EQ(page().ExplorerTree1()->SelectedPath(), Q(dir.File("Day 1")));
    EXPECT_TRUE(page().Panel2()->isVisible());
    // With no file chosen the path label shows the folder ending in a slash.
    EXPECT_EQ(page().Label4()->text(), Q(dir.File("Day 1/")));
    EXPECT_TRUE(recorder.errors.empty());

    // One folder name only (no key filter here): a path is refused and the tree stays.
    page().Edit1()->setText(QStringLiteral("../escape"));
    page().bt_CreateFolder()->click();
    EXPECT_EQ(page().ExplorerTree1()->SelectedPath(), Q(dir.File("Day 1")));
    EXPECT_FALSE(QFileInfo::exists(Q(dir.File("escape"))));
    ASSERT_EQ(recorder.errors.size(), 1u);
    // The message must start at position 0 and quote the refused text.
    EXPECT_EQ(recorder.errors[0].find("Cannot create folder \"../escape\""), 0u)
        << recorder.errors[0];
}

// Each showing reads the folders again, keeping the chosen folder: one made since the last use
// appears, also under a home folder that had none at first.
TEST_F(SaveDialogFormTest, EachShowingReadsTheFoldersAgainAndKeepsTheChosenOne) {
    test::WriteImage(dir.File("a.png"), 4, 4);
    ShowOn(dir.Path());
    QTreeWidgetItem* chosen = page().ExplorerTree1()->currentItem();
    QTreeWidgetItem* homeNode = page().ExplorerTree1()->topLevelItem(0);
    // Both nodes start with no children, so neither has an expander.
    ASSERT_EQ(homeNode->childCount(), 0);
    ASSERT_EQ(chosen->childCount(), 0);
    form->hide();

    // Folders are made while the form is hidden, so only the next showing can find them.
    QDir().mkdir(Q(dir.File("made later")));
    QDir().mkdir(Q(home.Home() + "/Pictures"));
    form->show();
    // The same item pointer shows that the chosen node is kept, not rebuilt.
    EXPECT_EQ(page().ExplorerTree1()->currentItem(), chosen);
    EXPECT_EQ(Rows(page().ListBox1()), QStringList{"a.png"});
    // Children must exist before expanding, or the node would show no expander; the real folders
    // are checked after expanding.
    ASSERT_GT(chosen->childCount(), 0) << "no expander";
    chosen->setExpanded(true);
    ASSERT_EQ(chosen->childCount(), 1);
    EXPECT_EQ(chosen->child(0)->text(0), QStringLiteral("made later"));
    ASSERT_GT(homeNode->childCount(), 0) << "no expander";
    homeNode->setExpanded(true);
    ASSERT_EQ(homeNode->childCount(), 1);
    EXPECT_EQ(homeNode->child(0)->text(0), QStringLiteral("Pictures"));
}

TEST_F(SaveDialogFormTest, FormatPanelsTemplatesTrackBarsAndStateBetweenUses) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    form->SetUpSaveMode(picture);
    form->show();
    EXPECT_EQ(page().ComboBox2()->count(), 8);
    // Indexes are visited out of order so each panel must hide again when another format is
    // picked; formats without options show none.
    const struct {
        int index;
        TPanel* shown;
    } cases[] = {
        {1, page().JPGPanel()},  {2, page().PNGPanel()}, {5, nullptr}, {3, page().GIFPanel()},
        {7, page().IconPanel()}, {0, nullptr},           {4, nullptr}, {6, nullptr}};
    for (const auto& c : cases) {
        page().ComboBox2()->setCurrentIndex(c.index);
        for (TPanel* panel :
             {page().JPGPanel(), page().PNGPanel(), page().GIFPanel(), page().IconPanel()})
            EXPECT_EQ(panel->isVisible(), panel == c.shown)
                << c.index << " " << panel->objectName().toStdString();
    }
    EXPECT_EQ(page().ComboBox2()->itemText(5), QStringLiteral("TIFF Image (*.tif)"));

    ASSERT_EQ(page().ComboBox1()->count(), 21);
    EXPECT_EQ(page().ComboBox1()->itemText(0), QStringLiteral("Image"));
    EXPECT_EQ(page().ComboBox1()->itemText(13), QStringLiteral("Modern art"));
    EXPECT_EQ(page().ComboBox1()->itemText(20), QStringLiteral("Travel"));
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("Image"));
    // TypeText sends key presses, so the slash is filtered out of the name.
    test::TypeText(page().Edit2(), QStringLiteral("x/"));
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("Imagex"));
    // Emitting activated stands in for a user's pick; the template text replaces what was typed.
    emit page().ComboBox1()->activated(15);
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("Photo technology"));

    EXPECT_EQ(page().JPEGQualityLabel()->text(), QStringLiteral("96"));
    EXPECT_EQ(page().lb_PNGCompression()->text(), QStringLiteral("8"));
    // JPEG quality runs 1 to 100 and PNG compression 0 to 9; the labels follow the track bars on
    // each change.
    EXPECT_EQ(std::make_pair(page().tb_JPEG()->minimum(), page().tb_JPEG()->maximum()),
              std::make_pair(1, 100));
    EXPECT_EQ(std::make_pair(page().tb_PNG()->minimum(), page().tb_PNG()->maximum()),
              std::make_pair(0, 9));
    page().tb_JPEG()->setValue(40);
    page().tb_PNG()->setValue(3);
    EXPECT_EQ(page().JPEGQualityLabel()->text(), QStringLiteral("40"));
    EXPECT_EQ(page().lb_PNGCompression()->text(), QStringLiteral("3"));

    // A second use shows the choices of the first; only Edit1 starts again.
    page().ComboBox2()->setCurrentIndex(1);
    page().cb_ProgressiveJPEG()->setChecked(true);
    page().Edit1()->setText(QStringLiteral("typed"));
    page().bt_CancelSave()->click();
    form->SetUpSaveMode(picture);
    form->show();
    EXPECT_EQ(page().ComboBox2()->currentIndex(), 1);
    EXPECT_TRUE(page().JPGPanel()->isVisible());
    EXPECT_TRUE(page().cb_ProgressiveJPEG()->isChecked());
    EXPECT_EQ(page().tb_JPEG()->value(), 40);
    EXPECT_EQ(page().Edit2()->text(), QStringLiteral("Photo technology"));
    // Edit1, the new folder's name, returns to its default.
    EXPECT_EQ(page().Edit1()->text(), QStringLiteral("My New Folder"));
}

TEST_F(SaveDialogFormTest, LooksAsDesignedAndIsDraggedByItsCaption) {
    // Geometry is checked before any mode is set up, against the designed layout.
    EXPECT_EQ(form->ClientSize(), QSize(640, 505));
    EXPECT_EQ(page().ExplorerTree1()->geometry(), QRect(7, 64, 241, 244));
    EXPECT_EQ(page().ListBox1()->geometry(), QRect(255, 64, 241, 244));
    EXPECT_EQ(page().ListBox1()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(page().FileImage()->geometry(), QRect(504, 64, 129, 125));
    EXPECT_EQ(page().FileImage()->BackgroundColor(), QColor(185, 185, 185));
    EXPECT_TRUE(page().FileImage()->AutoFit());
    EXPECT_EQ(page().Panel2()->geometry(), QRect(268, 145, 217, 81));
    // All four format panels share one rectangle, so only one may show at a time.
    for (TPanel* panel :
         {page().JPGPanel(), page().PNGPanel(), page().GIFPanel(), page().IconPanel()})
        EXPECT_EQ(panel->geometry(), QRect(324, 364, 173, 131));

    form->SetUpOpenMode();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QPoint start = form->pos();
    // A press on the caption panel starts a drag and remembers the press point in panel
    // coordinates.
    QTest::mousePress(page().DrawPanel(), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(page().Drag()->DragActive, 1);
    EXPECT_EQ(QPoint(page().Drag()->DragX, page().Drag()->DragY), QPoint(100, 12));
    QTest::mouseMove(page().DrawPanel(), QPoint(90, 30));
    // The window moves by the pointer's offset from the press point: (90 - 100, 30 - 12) = (-10,
    // 18).
    EXPECT_EQ(form->pos(), start + QPoint(-10, 18));
    QTest::mouseRelease(page().DrawPanel(), Qt::LeftButton, {}, QPoint(90, 30));
    EXPECT_EQ(page().Drag()->DragActive, 0);
}

// What stands where the file goes decides whether the user is asked: an existing file is
// replaced only after Yes, No keeps the dialog open with the old file as it was; what cannot
// be replaced is refused without a question.
TEST_F(SaveDialogFormTest, AnExistingFileIsReplacedOnlyAfterTheUserAgrees) {
    test::MessageRecorder messages;
    ScopedNotifier notifierScope(messages);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    enum Stands { Nothing, File, ReadOnly, Folder };
    // 300 characters plus .bmp exceed the usual 255-byte limit for one file name.
    const std::string longName(300, 'n');
    const struct {
        const char* what;
        std::string name;
        Stands stands;
        bool answer;
        bool asked;
        bool written;
        std::string error;
    } rows[] = {
        {"a new name", "fresh", Nothing, false, false, true, ""},
        {"an existing file, No", "taken", File, false, true, false, ""},
        {"an existing file, Yes", "taken", File, true, true, true, ""},
        {"a read-only file", "locked", ReadOnly, true, false, false,
         "\"locked.bmp\" is read-only."},
        {"a folder of that name", "folder", Folder, true, false, false, "it is a folder"},
        {"a name too long", longName, Nothing, true, false, false,
         "\"" + longName + ".bmp\" is too long for a file name."},
    };
    ShowOn(dir.Path());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.File(row.name + ".bmp");
        if (row.stands == File || row.stands == ReadOnly)
            test::WriteFileBytes(path, "the user's own file");
        if (row.stands == ReadOnly)
            ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        if (row.stands == Folder)
            ASSERT_TRUE(QDir().mkdir(Q(path)));
        messages.questions.clear();
        messages.answer = row.answer;
        recorder.errors.clear();
        form->SetUpSaveMode(picture);
        form->setResult(0);
        form->show();
        // Index 0 is the BMP format, so the target is the name plus .bmp.
        page().ComboBox2()->setCurrentIndex(0);
        page().Edit2()->setText(Q(row.name));
        page().bt_SaveImage()->click();

        if (row.asked)
            EXPECT_EQ(
                messages.questions,
                (std::vector<std::string>{"\"" + row.name + ".bmp\" already exists. Replace it?"}));
        else
            EXPECT_TRUE(messages.questions.empty());
        EXPECT_EQ(form->isVisible(), !row.written) << "a save that did not happen keeps the dialog";
        if (row.written) {
            EXPECT_EQ(QImage(Q(path)).size(), QSize(30, 20));
        } else if (row.stands == File || row.stands == ReadOnly) {
            // A declined or refused save must leave the user's bytes untouched.
            EXPECT_EQ(test::ReadFileBytes(path), "the user's own file");
        }
        if (row.error.empty()) {
            EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
        } else {
            ASSERT_EQ(recorder.errors.size(), 1u);
            EXPECT_NE(recorder.errors[0].find(row.error), std::string::npos) << recorder.errors[0];
        }
        form->hide();
    }
}

// Closing the colour picker without a click cancels the save: nothing is written and the
// dialog stays open; a click writes the picked colour as transparent.
TEST_F(SaveDialogFormTest, ClosingTheColourPickerWritesNothing) {
    TTransparentForm picker;
    // The form asks this picker for the colour to make transparent.
    form->SetTransparentForm(&picker);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The left 20 x 20 is white and the right half blue, so a click at 5, 5 picks white.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    ShowOn(dir.Path());
    const struct {
        const char* what;
        std::function<void()> answer;
        bool written;
    } rows[] = {
        {"Esc", [&] { QTest::keyClick(&picker, Qt::Key_Escape); }, false},
        {"closed", [&] { picker.close(); }, false},
        {"a click on the white half",
         [&] {
             QTest::mousePress(test::TransparentPage(picker).TransparentImage(), Qt::LeftButton, {},
                               QPoint(5, 5));
             QTest::mouseRelease(test::TransparentPage(picker).TransparentImage(), Qt::LeftButton,
                                 {}, QPoint(5, 5));
         },
         true},
    };
    const std::string path = dir.File("clear.png");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        form->SetUpSaveMode(picture);
        form->setResult(0);
        form->show();
        // Index 2 is PNG, whose panel holds the transparency check box.
        page().ComboBox2()->setCurrentIndex(2);
        page().cb_SaveTransparentPNG()->setChecked(true);
        page().Edit2()->setText(QStringLiteral("clear"));
        // The answer is armed before the click, so the picker is answered while the save waits on
        // it.
        test::DialogAnswer answer(picker, row.answer);
        page().bt_SaveImage()->click();
        EXPECT_EQ(QFile::exists(Q(path)), row.written);
        EXPECT_EQ(form->isVisible(), !row.written);
        EXPECT_TRUE(recorder.errors.empty());
    }
    // Only the last row wrote the file: white must come back fully transparent and blue opaque.
    const QImage back(Q(path));
    ASSERT_TRUE(back.hasAlphaChannel());
    EXPECT_EQ(qAlpha(back.pixel(3, 3)), 0);
    EXPECT_EQ(back.pixel(30, 3), qRgb(0, 0, 255));
}

// Names and paths longer than their label or row are cut with "…" and shown whole in the
// tooltip; those that fit are shown as they are, without a tooltip.
TEST_F(SaveDialogFormTest, LongNamesAreCutWithAnEllipsisAndWholeInTheirTooltip) {
    const QString longName =
        QStringLiteral("Holiday photo from the Eifel with the whole family in August 2024.png");
    // A 150-character folder name makes the path too long for its label in every row.
    const std::string folder = dir.File(std::string(150, 'W'));
    ASSERT_TRUE(QDir().mkdir(Q(folder)));
    test::WriteImage(folder + "/" + longName.toStdString(), 3, 2);
    test::WriteImage(folder + "/b.png", 3, 2);
    ShowOn(folder);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // b.png sorts first, so row 0 fits and row 1 is cut.
    ASSERT_EQ(Rows(page().ListBox1()), (QStringList{"b.png", longName}));

    const struct {
        int row;
        QString name;
        bool cut;
    } rows[] = {{0, QStringLiteral("b.png"), false}, {1, longName, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        page().ListBox1()->setCurrentRow(row.row);
        auto* name = qobject_cast<TElidedLabel*>(page().Label10());
        auto* path = qobject_cast<TElidedLabel*>(page().Label4());
        ASSERT_NE(name, nullptr);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(name->text(), row.name);
        // U+2026 is the horizontal ellipsis.
        EXPECT_EQ(name->ShownText().endsWith(QChar(0x2026)), row.cut)
            << name->ShownText().toStdString();
        EXPECT_EQ(name->ToolTipText(), row.cut ? row.name : QString());
        EXPECT_EQ(path->text(), Q(folder + "/") + row.name);
        EXPECT_TRUE(path->ShownText().endsWith(QChar(0x2026)));
        EXPECT_EQ(path->ToolTipText(), path->text());

        const QRect rect = page().ListBox1()->visualItemRect(page().ListBox1()->item(row.row));
        const QString shown =
            TIconRowDelegate::ShownName(row.name, page().ListBox1()->font(), rect.width());
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), row.cut) << shown.toStdString();
        // The shown name must fit within the row width less 20 pixels.
        EXPECT_LE(QFontMetrics(page().ListBox1()->font()).horizontalAdvance(shown),
                  rect.width() - 20);
        // A tooltip event at the row's centre makes the list show that row's tooltip, or none when
        // the name fits.
        QHelpEvent tip(QEvent::ToolTip, rect.center(),
                       page().ListBox1()->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(page().ListBox1()->viewport(), &tip);
        EXPECT_EQ(QToolTip::text(), row.cut ? row.name : QString());
        // Hidden so the next row starts with no tooltip showing.
        QToolTip::hideText();
    }
}

}  // namespace
}  // namespace kn
