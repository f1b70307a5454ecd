// A notebook published with the editor's Create EXE from the real stub and viewer, opened as a
// user opens it: the stub's own code writes the packed notebook out of the executable into the
// folder it makes, and the viewer (in this process, on the offscreen platform) loads it. IPTC
// keywords typed in the viewer reach the images it saves, and every image keeps its EXIF and its
// compressed picture.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>

#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/InfoForm.h"
#include "dialogs/SaveDialogForm.h"
#include "mainwindow/logic/IptcItems.h"
#include "platform/base/UniqueFd.h"
#include "stub/CopyOut.h"
#include "stub/ExeLayout.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/CommandOutput.h"
#include "tests/viewer/ViewerFixture.h"

namespace kn::test {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ExifTool(const std::string& path, const std::string& tags) {
    return CommandOutput("exiftool -q -q -s -s -sep '|' " + tags + " '" + path + "' 2>/dev/null");
}

constexpr char kExifTags[] = "-EXIF:Make -EXIF:Model -EXIF:DateTimeOriginal -EXIF:Artist";

class PublishedNotebookTest : public ViewerFixture {
protected:
    // A camera's JPEG: EXIF of its own, no IPTC.
    std::string CameraJpeg(int i) {
        const std::string path = files.File("photo" + std::to_string(i) + ".jpg");
        const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(160 + 8 * i, 120));
        WriteFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
        const std::string command = "exiftool -q -q -overwrite_original -Make=Kelvo -Model='Cam " +
                                    std::to_string(i) + "' -DateTimeOriginal='2024:05:0" +
                                    std::to_string(i + 1) + " 10:11:12' -Artist='Ann " +
                                    std::to_string(i) + "' '" + path + "' 2>&1";
        EXPECT_EQ(CommandOutput(command), "") << command;
        return path;
    }

    // Create EXE in the editor, with the stub and the viewer built beside it.
    std::string PublishNotebook(const std::vector<std::string>& photos,
                                const std::vector<QString>& names) {
        TEditorProgram editor({});
        TMainForm& form = *editor.MainForm;
        RunGuarded([&] { form.AddImageFiles(photos); });
        for (size_t i = 0; i < names.size(); ++i)
            form.Images->SetName(static_cast<int>(i), names[i]);
        const std::string exe = files.File("Beach.exe");
        RunGuarded([&] { form.BuildNotebookExe(exe, KN_PROGRAM_FOLDER); });
        EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
        return exe;
    }

    // What the stub does before it starts the viewer: the packed notebook, found behind the
    // stub's own bytes, goes into a private folder under the cache root.
    std::string StageAsTheStubDoes(const std::string& exe) {
        UniqueFd fd(open(exe.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_TRUE(fd.Valid());
        const NotebookExeLayout layout = ReadNotebookExeLayout(fd.Get(), exe);
        PrivateFolder folder(kNotebookTempPrefix);
        CopyOutToNewFile(fd.Get(), layout.notebookOffset, layout.notebookSize, exe,
                         folder.File(kPackedNotebookName), 0600);
        return folder.Release();
    }

    TempDir files;
    TempDir out;
};

TEST_F(PublishedNotebookTest, KeywordsTypedInTheViewerReachTheSavedImagesBesideTheirExif) {
    const std::vector<std::string> photos = {CameraJpeg(0), CameraJpeg(1), CameraJpeg(2)};
    const std::string staged = StageAsTheStubDoes(
        PublishNotebook(photos, {QStringLiteral("Beach"), QStringLiteral("Beach"), QString()}));
    ScopedStagingVariable staging(staged);
    auto viewer =
        StartViewer([&] { return !PathExists(staged) || !recorder.errors.empty(); }, false);
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    TMainForm& form = *viewer->MainForm;
    const WindowParts parts(form);
    ASSERT_EQ(form.Images->Count(), 3);

    // The first image, its keywords typed into the IPTC tab and kept.
    TThumbView& strip = *parts.Strip.ThumbView1();
    const CellBox first = strip.Geometry().ThumbBox(0, strip.ViewY());
    QTest::mouseClick(&strip, Qt::LeftButton, {},
                      QPoint(first.x + first.width / 2, first.y + first.height / 2));
    ASSERT_EQ(strip.SelectedImage(), 0);
    int keywordsRow = 0;
    while (IptcItems[static_cast<size_t>(keywordsRow)].dataset != 25)
        ++keywordsRow;
    parts.Info.PageControl1()->setCurrentIndex(1);
    parts.Info.StringGrid2()->SetCells(1, keywordsRow + 1, QStringLiteral("a;;b"));
    QTest::mouseClick(parts.Info.SpeedButton14(), Qt::LeftButton);
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();

    // Save Image As: the selected image as a JPEG of quality 50.
    const std::string single = out.File("single");
    const std::string all = out.File("all");
    QDir().mkdir(Q(single));
    QDir().mkdir(Q(all));
    TSaveDialogForm& dialog = *viewer->SaveDialogForm;
    const test::SaveDialogPage page(dialog);
    WhenShown(dialog, [&] {
        EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(Q(single)));
        page.Edit2KeyFilter()->SetText(QStringLiteral("Edited"));
        page.ComboBox2()->setCurrentIndex(1);
        page.tb_JPEG()->setValue(50);
        EXPECT_EQ(page.JPEGQualityLabel()->text(), QStringLiteral("50"));
        QTest::mouseClick(page.bt_SaveImage(), Qt::LeftButton);
        if (dialog.isVisible())
            page.bt_CancelSave()->click();
    });
    parts.Frame.bt_SaveImageAs()->click();
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    const std::string edited = JoinPath(single, "Edited.jpg");
    EXPECT_EQ(CommandOutput("/usr/bin/identify-im6.q16 -format %Q '" + edited + "'"), "50");
    EXPECT_EQ(ExifTool(edited, "-IPTC:Keywords"), "Keywords: a|b\n");
    EXPECT_EQ(ExifTool(edited, kExifTags), ExifTool(photos[0], kExifTags));

    // Save All Images into a folder clicked in the folder picker.
    TDirectoryDialogForm& picker = *viewer->DirectoryDialogForm;
    const test::FolderPickerPage pickerPage(picker);
    WhenShown(picker, [&] {
        EXPECT_TRUE(pickerPage.DirectTree()->BrowseTo(Q(all)));
        QTest::mouseClick(pickerPage.DirectTree()->viewport(), Qt::LeftButton, {},
                          pickerPage.DirectTree()
                              ->visualItemRect(pickerPage.DirectTree()->currentItem())
                              .center());
        QTest::mouseClick(pickerPage.bt_Ok(), Qt::LeftButton);
    });
    parts.Frame.bt_ExtractAllImages()->click();
    ASSERT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    EXPECT_EQ(FolderEntries(all),
              (std::vector<std::string>{"Beach.jpg", "Beach_1.jpg", "NotebookImage.jpg"}));
    EXPECT_EQ(parts.Held.SaveAllImagesFolder(), all);
    EXPECT_EQ(strip.SelectedImage(), 0);
    EXPECT_EQ(parts.Strip.ThumbView2()->SelectedImage(), 0);
    EXPECT_FALSE(viewer->InfoForm->isVisible());

    EXPECT_EQ(ExifTool(JoinPath(all, "Beach.jpg"), "-IPTC:Keywords"), "Keywords: a|b\n");
    const char* saved[] = {"Beach.jpg", "Beach_1.jpg", "NotebookImage.jpg"};
    for (int i = 0; i < 3; ++i) {
        const std::string path = JoinPath(all, saved[i]);
        const std::string exif = ExifTool(path, kExifTags);
        EXPECT_NE(exif.find("Ann " + std::to_string(i)), std::string::npos) << exif;
        EXPECT_EQ(exif, ExifTool(photos[static_cast<size_t>(i)], kExifTags)) << saved[i];
        // Through the executable and the viewer the picture is never encoded again.
        size_t photoScan = 0, savedScan = 0;
        const std::string photo = ReadFileBytes(photos[static_cast<size_t>(i)]);
        const std::string file = ReadFileBytes(path);
        SegmentsOf(Bytes(photo), &photoScan);
        SegmentsOf(Bytes(file), &savedScan);
        EXPECT_EQ(file.substr(savedScan), photo.substr(photoScan)) << saved[i];
        if (i > 0) {
            EXPECT_EQ(ExifTool(path, "-IPTC:all"), "") << saved[i];
        }
    }
}

}  // namespace
}  // namespace kn::test
