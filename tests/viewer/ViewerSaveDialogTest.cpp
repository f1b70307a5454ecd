// The viewer's image file dialog where it differs from the editor's: no icon files, seven output
// formats, the clicked file's size, its place and colours.
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "dialogs/ImageFileTypes.h"
#include "dialogs/SaveDialogForm.h"
#include "dialogs/TransparentForm.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/DialogAnswer.h"
#include "tests/viewer/ViewerFixture.h"
#include "widgets/MessageBoxes.h"

namespace kn::test {
namespace {

// A PNG file of exactly `size` bytes: a small picture, then zero bytes that readers pass over.
void WritePngOfSize(const std::string& path, int size) {
    // The picture is encoded into memory first, so its size is known before padding.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Filled(3, 2, Qt::red).save(&buffer, "PNG"));
    ASSERT_LE(bytes.size(), size);
    // Pads with zero bytes up to the exact size, for example 1536 bytes in total for a 1.5 KB row.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    WriteFileBytes(path, bytes.toStdString());
}

class ViewerSaveDialogTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // The viewer is built after the base SetUp has unset the staging variable, so it starts
        // without a notebook to load.
        viewer = std::make_unique<TViewerProgram>();
    }
    TSaveDialogForm& dialog() { return *viewer->SaveDialogForm; }
    test::SaveDialogPage page() { return test::SaveDialogPage(dialog()); }
    // Browses before SetUpSaveMode and show, so the dialog opens already listing `folder`.
    void ShowOn(const std::string& folder) {
        ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(folder)));
        dialog().SetUpSaveMode(Filled(30, 20, Qt::blue));
        dialog().show();
    }

    TempDir dir;
    std::unique_ptr<TViewerProgram> viewer;
};

TEST_F(ViewerSaveDialogTest, ListsTheEditorsExtensionsButIcons) {
    struct Row {
        std::vector<const char*> files;
        QStringList listed;
    } const rows[] = {
        {{"a.ico", "b.png"}, {"b.png"}},
        {{"a.bmp", "PHOTO.JPG", "b.jpeg", "c.jpe", "d.jif", "e.jp2",  "f.j2k",
          "g.jpc", "h.j2c",     "i.png",  "j.gif", "k.ico", "K.ICO2", "l.emf",
          "m.wmf", "n.psd",     "o.tga",  "p.pcx", "q.tif", "r.dib"},
         {"a.bmp", "b.jpeg", "c.jpe", "d.jif", "e.jp2", "f.j2k", "g.jpc", "h.j2c", "i.png", "j.gif",
          "l.emf", "m.wmf", "n.psd", "o.tga", "p.pcx", "PHOTO.JPG", "q.tif"}},
    };
    for (const Row& row : rows) {
        TempDir folder;
        // The first row is previewed: the bitmap is a real one.
        for (const char* name : row.files) {
            if (std::string_view(name) == "a.bmp")
                ASSERT_TRUE(Filled(3, 2, Qt::red).save(Q(folder.File(name)), "BMP"));
            else
                WritePngOfSize(folder.File(name), 100);
        }
        ShowOn(folder.Path());
        EXPECT_EQ(Rows(page().ListBox1()), row.listed);
        // The count label follows the listed rows, for example "Files Count: 17" for the second
        // row.
        EXPECT_EQ(page().Label7()->text(),
                  QStringLiteral("Files Count: %1").arg(row.listed.size()));
        page().bt_CancelSave()->click();
    }
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    // The rows of the list draw the editor's icons.
    EXPECT_EQ(ImageIconIndex(QStringLiteral("p.pcx"), kViewerDialogList), 11);
    // An icon file gets no icon index in the viewer's list.
    EXPECT_EQ(ImageIconIndex(QStringLiteral("k.ico"), kViewerDialogList), -1);
}

// "File size: " and the size in KB to two decimals, halves to the even hundredth; a file that is
// gone when it is clicked shows 0; every relisting empties it.
TEST_F(ViewerSaveDialogTest, ARowClickShowsTheFilesSizeAndARelistingEmptiesIt) {
    // Sizes are bytes divided by 1024: 1000000 gives 976.5625, shown as 976.56; 1000 gives
    // 0.9765625, shown as 0.98; 1536 and 2048 show as 1.5 and 2 with no trailing zeros.
    const struct {
        const char* name;
        int bytes;
        const char* text;
    } files[] = {
        {"a.png", 1536, "File size: 1.5 KB"},
        {"b.png", 1000000, "File size: 976.56 KB"},
        {"c.png", 1000, "File size: 0.98 KB"},
        {"d.png", 2048, "File size: 2 KB"},
    };
    for (const auto& file : files)
        WritePngOfSize(dir.File(file.name), file.bytes);
    ShowOn(dir.Path());
    EXPECT_EQ(page().Label11()->geometry(), QRect(504, 228, 129, 15));
    EXPECT_TRUE(page().Label11()->isVisible());
    // Goes from the last row to the first, so rows 2, 1 and 0 are each a change from the row
    // before. Files are listed a to d, so the row index matches the array index.
    for (int row = 3; row >= 0; --row) {
        page().ListBox1()->setCurrentRow(row);
        EXPECT_EQ(page().Label11()->text(), QString::fromLatin1(files[row].text)) << row;
        // Every file holds the same 3 by 2 picture, since the padding does not change it.
        EXPECT_EQ(page().Label6()->text(), QStringLiteral("Width: 3; Height: 2"));
    }
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();

    ASSERT_TRUE(QFile::remove(Q(dir.File("b.png"))));
    // Row 1 still lists b.png after its file is deleted, so the click reads the size of a missing
    // file.
    page().ListBox1()->setCurrentRow(1);
    EXPECT_EQ(page().Label11()->text(), QStringLiteral("File size: 0 KB"));
    recorder.errors.clear();  // the preview of the missing file

    TempDir empty;
    // Browsing again relists the folder, which must clear the size label.
    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(empty.Path())));
    EXPECT_EQ(page().Label7()->text(), QStringLiteral("Files Count: 0"));
    EXPECT_TRUE(page().Label11()->text().isEmpty());

    // The editor's dialog has no such label.
    TSaveDialogForm editors;
    EXPECT_TRUE(test::SaveDialogPage(editors).Label11()->isHidden());
}

TEST_F(ViewerSaveDialogTest, SevenFormatsEachWithItsPanel) {
    ShowOn(dir.Path());
    QComboBox* formats = page().ComboBox2();
    // The count excludes the icon format, as the findText check below confirms.
    ASSERT_EQ(formats->count(), 7);
    EXPECT_EQ(formats->itemText(6), QStringLiteral("Paint Brush Image (*.pcx)"));
    EXPECT_EQ(formats->findText(QStringLiteral("Windows Icon (*.ico)")), -1);
    const struct {
        int index;
        TPanel* shown;
    } cases[] = {{1, page().JPGPanel()}, {2, page().PNGPanel()}, {6, nullptr},
                 {3, page().GIFPanel()}, {4, nullptr},           {1, page().JPGPanel()},
                 {5, nullptr},           {2, page().PNGPanel()}, {0, nullptr}};
    const auto check = [&](TPanel* shown, int index) {
        for (TPanel* panel :
             {page().JPGPanel(), page().PNGPanel(), page().GIFPanel(), page().IconPanel()})
            EXPECT_EQ(panel->isVisible(), panel == shown)
                << index << " " << panel->objectName().toStdString();
    };
    for (const auto& c : cases) {
        formats->setCurrentIndex(c.index);
        check(c.shown, c.index);
    }
    // An index that names no format changes nothing.
    formats->setCurrentIndex(3);
    // 7 is one past the last format and -1 selects nothing. The GIF panel chosen just before must
    // stay the only one shown.
    for (int index : {7, -1}) {
        formats->setCurrentIndex(index);
        check(page().GIFPanel(), index);
    }
}

// Saving over a file asks first, in a box that stands over the dialog, which the viewer keeps at
// the desktop's centre, away from its main window.
TEST_F(ViewerSaveDialogTest, TheReplaceQuestionStandsOverTheDialog) {
    TMessageBoxes boxes;
    // The long interval keeps the start timer from firing while the test runs.
    WindowParts(*viewer->MainForm).StartTimer()->setInterval(60000);
    viewer->MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->MainForm.get()));
    // Moves the main window away from the desktop centre, so a box centred on the main window
    // would fail the distance check.
    viewer->MainForm->move(10, 10);
    ASSERT_TRUE(Filled(5, 5, Qt::red).save(Q(dir.File("taken.bmp")), "BMP"));
    ASSERT_TRUE(page().ExplorerTree1()->BrowseTo(Q(dir.Path())));
    dialog().SetUpSaveMode(Filled(30, 20, Qt::blue));

    QString asked;
    QRect box, under;
    QTimer answerBox;
    // Polls every 5 ms for the question box while the dialog's modal loop runs. It stops before
    // clicking No, so it answers only once.
    QObject::connect(&answerBox, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question || !question->isVisible())
            return;
        answerBox.stop();
        // The box text contains zero-width spaces, which are removed before the comparison.
        asked = question->text().remove(QChar(0x200B));
        box = question->frameGeometry();
        under = dialog().frameGeometry();
        question->button(QMessageBox::No)->click();
    });
    // Runs once the dialog is executing. The Save click waits in the question box until the timer
    // answers No, and the Cancel click then ends exec.
    DialogAnswer answer(dialog(), [&] {
        page().ComboBox2()->setCurrentIndex(0);  // BMP
        page().Edit2KeyFilter()->SetText(QStringLiteral("taken"));
        answerBox.start(5);
        page().bt_SaveImage()->click();
        page().bt_CancelSave()->click();
    });
    dialog().exec();
    EXPECT_EQ(asked, QStringLiteral("\"taken.bmp\" already exists. Replace it?"));
    // The box's centre must be within 2 pixels of the dialog's centre, and the dialog must be more
    // than 100 pixels from the main window's centre.
    EXPECT_LE((box.center() - under.center()).manhattanLength(), 2);
    EXPECT_GT((under.center() - viewer->MainForm->frameGeometry().center()).manhattanLength(), 100);
    EXPECT_EQ(QImage(Q(dir.File("taken.bmp"))).size(), QSize(5, 5)) << "No keeps the file";
}

TEST_F(ViewerSaveDialogTest, StandsAtTheDesktopsCentreInTheViewersColours) {
    WindowParts(*viewer->MainForm).StartTimer()->setInterval(60000);
    viewer->MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->MainForm.get()));
    // Moved away from the centre, where it first shows.
    viewer->MainForm->move(10, 10);
    ShowOn(dir.Path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
    const QPoint centre = dialog().frameGeometry().center();
    // The dialog is centred, within 1 pixel, on the available area of the main window's screen,
    // not on the main window.
    EXPECT_LE((centre - viewer->MainForm->screen()->availableGeometry().center()).manhattanLength(),
              1);
    EXPECT_GT((centre - viewer->MainForm->frameGeometry().center()).manhattanLength(), 100);
    EXPECT_EQ(page().FileImage()->BackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(page().SavingImage()->BackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(page().DrawPanel()->CaptionColor(), QColor(0, 144, 72));
    // The dialog uses the viewer's TransparentForm object itself, not one of its own.
    EXPECT_EQ(dialog().TransparentForm(), viewer->TransparentForm);
}

}  // namespace
}  // namespace kn::test
