// Save Notebook and Open Notebook in the editor: what a notebook file holds, what an opened
// notebook shows, the compressed data of JPEG images kept through save/open cycles, notebooks
// made by hand, failures that leave the open notebook and the old file alone, and the opening
// named on the command line.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <map>
#include <sstream>

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "codec/Thumbnail.h"
#include "mainwindow/NotebookImages.h"
#include "metadata/JpegReader.h"
#include "notebook/FilePack.h"
#include "notebook/NotebookExeNames.h"
#include "notebook/NotebookImageFile.h"
#include "notebook/NotebookOpen.h"
#include "notebook/NotebookSave.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/metadata/ExiftoolTags.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"
#include "widgets/CodecDecode.h"

namespace kn::test {
namespace {

namespace fs = std::filesystem;

// Camera-like JPEG files: a picture from our writer with EXIF, GPS and IPTC written by exiftool.
std::string MakeCameraJpeg(const TempDir& dir, const std::string& name, int seed) {
    const std::string path = dir.File(name);
    // The picture's size grows with the seed, so seed 1 gives a 72 x 48+4 = 72 x 52 picture and
    // seed 3 gives 88 x 60; the first test checks that 88 x 60 comes back for the third image.
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(64 + 8 * seed, 48 + 4 * seed));
    WriteFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
    // The seed also goes into the model, the GPS longitude (seed 1 gives 11.25) and the IPTC city,
    // so each file's tags differ and a mix-up between images would show in the exiftool views.
    const std::string command = "exiftool -q -q -overwrite_original -Make=Kelvo -Model='Camera " +
                                std::to_string(seed) + "' -DateTimeOriginal='2024:05:0" +
                                std::to_string(seed) +
                                " 10:11:12' -GPSLatitude=48.5 -GPSLatitudeRef=N -GPSLongitude=" +
                                std::to_string(10 + seed) +
                                ".25 -GPSLongitudeRef=W -IPTC:Keywords=harbour -IPTC:City='Port " +
                                std::to_string(seed) + "' '" + path + "' 2>&1";
    // With -q -q exiftool prints nothing on success, and 2>&1 folds its errors into the output, so
    // any text here means the tags were not written.
    EXPECT_EQ(CommandOutput(command), "") << command;
    return path;
}

// Uses ImageMagick's convert to make a small CMYK JPEG. Its output is not checked here; the test
// asserts the Adobe segment on the result, which fails if the file was not made.
std::string MakeCmykJpeg(const TempDir& dir) {
    const std::string path = dir.File("cmyk.jpg");
    CommandOutput("/usr/bin/convert-im6.q16 -size 40x30 gradient:red-blue -colorspace CMYK '" +
                  path + "' 2>&1");
    return path;
}

// The metadata exiftool finds, one "tag: value" line each.
std::string ExifToolView(const std::string& path) {
    // -s prints short tag names and -n prints raw numbers, not formatted values, so two views
    // compare equal only when the stored values are the same; errors are dropped, so a missing
    // file gives an empty view.
    return CommandOutput(
        "exiftool -q -q -s -n -Make -Model -DateTimeOriginal -GPSLatitude -GPSLatitudeRef "
        "-GPSLongitude -GPSLongitudeRef -IPTC:Keywords -IPTC:City '" +
        path + "' 2>/dev/null");
}

// The compressed picture of a JPEG file: everything from its first scan on.
std::string ScanData(const std::string& jpeg) {
    // SegmentsOf sets scan to the offset of the first scan. An offset of 0 means no scan was
    // found, and then the whole file would be returned and compared.
    size_t scan = 0;
    SegmentsOf(Bytes(jpeg), &scan);
    EXPECT_GT(scan, 0u);
    // The tail includes everything after the first scan, EOI and any trailing bytes too, so equal
    // results mean the compressed data was copied, not encoded again.
    return jpeg.substr(scan);
}

bool HasAdobeSegment(const std::string& jpeg) {
    // 0xEE is the APP14 marker, the segment Adobe software writes for CMYK JPEG files.
    for (const Segment& segment : SegmentsOf(Bytes(jpeg)))
        if (segment.marker == 0xEE)
            return true;
    return false;
}

// Flattens a pack into a map by entry name; a duplicated name keeps the last contents, and the
// pack's order is lost, which is why EntryNames exists for checks of order.
std::map<std::string, std::string> EntriesOf(const std::string& packBytes) {
    std::map<std::string, std::string> entries;
    for (auto& [name, contents] : PackEntries(packBytes))
        entries[name] = contents;
    return entries;
}

// Keeps the pack's own order and any duplicate names, for the tests that check which entries a
// notebook file holds and in what order.
std::vector<std::string> EntryNames(const std::string& packBytes) {
    std::vector<std::string> names;
    for (auto& entry : PackEntries(packBytes))
        names.push_back(entry.first);
    return names;
}

class NotebookCommandsTest : public EditorFixture {
protected:
    // Each test of this fixture starts the editor before it runs; LeftoversTest and
    // CommandLineTest call Start themselves, after they set up files or with arguments.
    void SetUp() override { Start(); }

    // Adds a JPEG file as an image that came from that file's bytes.
    void AddJpeg(const std::string& path, const QString& name, const std::string& note = {}) {
        // LoadThumbnailFile fills params from the file, so the width and height passed on below
        // are the image's own, not the 120-pixel thumbnail's.
        TImageParams params;
        const TImageBitmap thumbnail = LoadThumbnailFile(path, 120, params);
        const std::string bytes = ReadFileBytes(path);
        // The store keeps the file's bytes as they are, with a decode function for the full
        // picture, so a later save can write the original JPEG instead of encoding pixels.
        const int index = store().AppendEncoded(
            QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
            CodecDecodeFunction(TImageFormat::Jpeg, path), QSize(params.Width, params.Height),
            QImageFromBitmap(thumbnail), params, name);
        // The note goes to the index AppendEncoded returned, which keeps notes and images paired
        // however many images are already in the store.
        form().Notebook.SetNote(index, note);
    }

    void AddPixels(const QString& name, const std::string& note = {}) {
        // A solid 50 x 40 colour; after a JPEG round trip the first test expects each channel
        // within 3 of 200, 120 and 40.
        QImage image(50, 40, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        TImageParams params;
        // A pixel image has no file to take tags from; this Make lets a test tell it from the
        // camera images.
        params.Make = "Pasted";
        const int index = store().AppendPixels(image, params, name);
        form().Notebook.SetNote(index, note);
    }

    // What is under the cache root besides the image cache, which holds the images of the open
    // notebook for as long as the program runs.
    std::vector<std::string> StagingLeftovers() const {
        std::vector<std::string> left;
        // The staging folders of saves and opens are created beside the image cache under this
        // root; an empty result means a command removed its folder.
        const fs::path root = fs::path(home.CacheHome()) / "kelvonotebook";
        // The error_code form makes a missing root give an empty list instead of throwing.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 tests for a prefix: every entry whose name begins with
            // "images." is the image cache and is skipped.
            if (name.rfind("images.", 0) != 0)
                left.push_back(name);
        }
        return left;
    }

    // The image names in store order; an image with no name gives an empty QString.
    std::vector<QString> Names() const {
        std::vector<QString> names;
        for (int i = 0; i < store().Count(); ++i)
            names.push_back(store().Name(i));
        return names;
    }

    // Runs a command as the editor's handlers do, errors going to the recorder.
    void Guarded(const std::function<void()>& command) { RunGuarded(command); }

    // The image files of a notebook file, by entry name.
    static std::map<std::string, std::string> ImagesOf(const std::string& notebookPath) {
        // A notebook file is a pack whose CompImage.spt entry is itself a pack of the image files;
        // at() throws if either level lacks the entry.
        return EntriesOf(EntriesOf(ReadFileBytes(notebookPath)).at("CompImage.spt"));
    }

    ScopedUserHome home;
    TempDir dir;
};

TEST_F(NotebookCommandsTest, ThreeImagesSaveAndOpenWithNamesNotesAndMetadata) {
    const std::string first = MakeCameraJpeg(dir, "first.jpg", 1);
    const std::string third = MakeCameraJpeg(dir, "third.jpg", 3);
    const QString cyrillic = QString::fromUtf8("Причал");
    // The notes hold '|' characters and trailing separators, and the middle image has no name, so
    // the saved texts must keep empty fields and empty lines.
    AddJpeg(first, QStringLiteral("Harbour"), "first|second|");
    AddPixels(QString(), "a||b|");
    AddJpeg(third, cyrillic, "");
    // An empty annotation is saved as a single CR LF, as checked below.
    parts().Notes.ed_Annotation()->clear();

    const std::string notebook = dir.File("trip.kvb");
    Guarded([&] { form().SaveNotebookTo(notebook); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("trip.kvb"));

    const std::string bytes = ReadFileBytes(notebook);
    // The outer entries come in this fixed order, the images first.
    EXPECT_EQ(EntryNames(bytes), (std::vector<std::string>{"CompImage.spt", "Names.txt",
                                                           "Notes.txt", "Annotation.txt"}));
    const std::map<std::string, std::string> entries = EntriesOf(bytes);
    EXPECT_EQ(EntryNames(entries.at("CompImage.spt")),
              (std::vector<std::string>{"1_Image.jpg", "2_Image.jpg", "3_Image.jpg"}));
    // Names are stored in Windows-1251 with CR LF after each, one line per image; the unnamed
    // pixel image gives the empty line in the middle.
    EXPECT_EQ(entries.at("Names.txt"), "Harbour\r\n\r\n" + *Utf8ToCp1251("Причал") + "\r\n");
    // The last image has an empty note, so the text ends with an empty line.
    EXPECT_EQ(entries.at("Notes.txt"), "first|second|\r\na||b|\r\n\r\n");
    EXPECT_EQ(entries.at("Annotation.txt"), "\r\n");
    EXPECT_TRUE(StagingLeftovers().empty());

    // A different notebook is open when the file is opened again.
    parts().Run(Command::ClearAll);
    AddPixels(QStringLiteral("other"));
    parts().Notes.ed_Annotation()->setText(QStringLiteral("old"));
    Guarded([&] { form().OpenNotebook(notebook); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();

    ASSERT_EQ(store().Count(), 3);
    EXPECT_TRUE(store().InStep());
    // The unnamed image comes back with an empty name rather than a generated one.
    EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("Harbour"), QString(), cyrillic}));
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"first|second|", "a||b|", ""}));
    EXPECT_EQ(parts().Notes.ed_Annotation()->text(), QString());
    // The strip numbers images from 1, so the third image is "Frame 3" whatever its name.
    EXPECT_EQ(parts().Strip.ThumbView1()->TopText(2), QStringLiteral("Frame 3"));
    // After the open both strips select the last image, index 2, and the status shows that image's
    // name.
    EXPECT_EQ(parts().Strip.ThumbView1()->SelectedImage(), 2);
    EXPECT_EQ(parts().Strip.ThumbView2()->SelectedImage(), 2);
    EXPECT_EQ(parts().Status.pn_FileName()->Caption(), cyrillic);
    EXPECT_EQ(parts().Status.pn_NumImage()->Caption(), QStringLiteral("Images: 3"));
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("trip.kvb"));
    // The third image was made with seed 3, so it is 64 + 24 = 88 wide and 48 + 12 = 60 high.
    EXPECT_EQ(store().ImageSize(2), QSize(88, 60));
    const QColor pixel = store().FullImage(1).pixelColor(10, 10);
    // The pixel image was saved as a JPEG, so its colour comes back only near the colour it was
    // filled with.
    EXPECT_NEAR(pixel.red(), 200, 3);
    EXPECT_NEAR(pixel.green(), 120, 3);
    EXPECT_NEAR(pixel.blue(), 40, 3);
    // The camera tags are read back from the opened image, not kept from before the open.
    EXPECT_EQ(parts().Strip.ThumbView2()->Params(0).Make, "Kelvo");
    EXPECT_FALSE(program->InfoForm->isVisible());
    EXPECT_TRUE(StagingLeftovers().empty());

    // What another reader finds in the images after the round trip.
    const std::string again = dir.File("again.kvb");
    // A second save writes images that came from an opened notebook, so this compares tags after a
    // full save, open and save.
    Guarded([&] { form().SaveNotebookTo(again); });
    const std::map<std::string, std::string> images = ImagesOf(again);
    const std::string staged = dir.File("1_Image.jpg");
    WriteFileBytes(staged, images.at("1_Image.jpg"));
    // exiftool must find the same tags in the copy as in the file first added, including the IPTC
    // city.
    EXPECT_EQ(ExifToolView(staged), ExifToolView(first));
    EXPECT_NE(ExifToolView(first).find("Port 1"), std::string::npos);
    WriteFileBytes(staged, images.at("3_Image.jpg"));
    EXPECT_EQ(ExifToolView(staged), ExifToolView(third));
}

// Real camera and phone files added through Add Image(s), saved, opened and saved again: every
// tag that exiftool reads in them is still there, unchanged, in the images of both notebooks.
TEST_F(NotebookCommandsTest, CameraFilesKeepEveryTagThroughAddSaveOpenAndSave) {
    // The test needs exiftool to read the tags; without it the test is skipped, not failed.
    if (test::CommandOutput("command -v exiftool").empty())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    // KN_CAMERA_FIXTURES names the folder of real camera and phone files; at least ten of them are
    // expected.
    const std::string folder = KN_CAMERA_FIXTURES;
    const std::vector<std::string> names = test::CameraFileNames(folder);
    ASSERT_GE(names.size(), 10u);
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(folder + "/" + name);
    // The files go in through the editor's Add Image(s) path, not through AddJpeg, so that path's
    // handling of the bytes is what is tested.
    Guarded([&] { form().AddImageFiles(paths); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), static_cast<int>(names.size()));

    const std::string first = dir.File("first.kvb");
    const std::string second = dir.File("second.kvb");
    Guarded([&] { form().SaveNotebookTo(first); });
    // Opening the first notebook and saving it as the second gives a second generation of each
    // image.
    Guarded([&] { form().OpenNotebook(first); });
    Guarded([&] { form().SaveNotebookTo(second); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();

    for (const std::string& notebook : {first, second}) {
        const std::map<std::string, std::string> images = ImagesOf(notebook);
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(notebook + ": " + names[i]);
            const std::string saved = dir.File("saved_" + names[i]);
            // Images are numbered from 1 in the order the files were added, so file i is entry i +
            // 1.
            WriteFileBytes(saved, images.at(std::to_string(i + 1) + "_Image.jpg"));
            const auto before = test::ExiftoolTags(paths[i]);
            const auto after = test::ExiftoolTags(saved);
            // On a difference the message lists the tags missing from the copy and the tags that
            // only the copy has.
            EXPECT_TRUE(before == after)
                << "lost:" << test::Lines(test::Difference(before, after))
                << "\nadded:" << test::Lines(test::Difference(after, before));
        }
    }
}

TEST_F(NotebookCommandsTest, JpegCompressedDataIsKeptThroughThreeCycles) {
    const std::string camera = MakeCameraJpeg(dir, "camera.jpg", 2);
    const std::string cmyk = MakeCmykJpeg(dir);
    // A precondition: if convert made no Adobe segment the CMYK checks below would not test what
    // they claim.
    ASSERT_TRUE(HasAdobeSegment(ReadFileBytes(cmyk)));
    AddJpeg(camera, QStringLiteral("camera"));
    AddJpeg(cmyk, QStringLiteral("cmyk"));
    AddPixels(QStringLiteral("pixels"));

    const std::string notebook = dir.File("cycles.kvb");
    // Each cycle saves and reopens the same file, so the images saved later come from a notebook
    // that was opened from it.
    for (int cycle = 0; cycle < 3; ++cycle) {
        Guarded([&] { form().SaveNotebookTo(notebook); });
        Guarded([&] { form().OpenNotebook(notebook); });
    }
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), 3);
    Guarded([&] { form().SaveNotebookTo(notebook); });
    const std::map<std::string, std::string> images = ImagesOf(notebook);

    // Equal scan data means neither JPEG image was decoded and encoded again in three cycles.
    EXPECT_EQ(ScanData(images.at("1_Image.jpg")), ScanData(ReadFileBytes(camera)));
    EXPECT_EQ(ScanData(images.at("2_Image.jpg")), ScanData(ReadFileBytes(cmyk)));
    // The Adobe segment tells the decoder how the CMYK samples are stored: the copy decodes to
    // the original's pixels.
    EXPECT_TRUE(HasAdobeSegment(images.at("2_Image.jpg")));
    TImageParams originalParams, copyParams;
    const TImageBitmap original =
        LoadImageBytes(Bytes(ReadFileBytes(cmyk)), TImageFormat::Jpeg, "cmyk.jpg", originalParams);
    const TImageBitmap copy =
        LoadImageBytes(Bytes(images.at("2_Image.jpg")), TImageFormat::Jpeg, "copy", copyParams);
    // Both bitmaps are decoded by the same loader, so equal bitmaps mean the copy's segments still
    // describe the CMYK samples as the original's do.
    EXPECT_TRUE(original == copy);
    // The image that came as pixels is encoded as a JPEG file of its own.
    EXPECT_EQ(images.at("3_Image.jpg").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(store().FullImage(2).size(), QSize(50, 40));
}

// A portrait photo (Orientation 6, stored 64 x 40 on its side) keeps its stored data and its tag
// through a save; opened again, it is shown upright.
TEST_F(NotebookCommandsTest, APortraitPhotoIsKeptAsStoredAndShownUprightWhenOpened) {
    const std::string photo = dir.File("portrait.jpg");
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(64, 40));
    WriteFileBytes(photo, std::string(jpeg.begin(), jpeg.end()));
    // -n lets exiftool take the raw value 6, which marks a picture to be turned a quarter turn
    // clockwise for display.
    ASSERT_EQ(CommandOutput("exiftool -q -q -overwrite_original -n -Orientation=6 '" + photo + "'"),
              "");
    AddJpeg(photo, QStringLiteral("portrait"));
    const std::string notebook = dir.File("portrait.kvb");
    Guarded([&] { form().SaveNotebookTo(notebook); });
    Guarded([&] { form().OpenNotebook(notebook); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const std::string stored = ImagesOf(notebook).at("1_Image.jpg");
    // The saved scan data equals the file's, so the picture was saved as stored and not turned.
    EXPECT_EQ(ScanData(stored), ScanData(ReadFileBytes(photo)));
    const std::string copy = dir.File("copy.jpg");
    WriteFileBytes(copy, stored);
    // The tag survives too, so other programs still turn the picture the right way.
    EXPECT_EQ(CommandOutput("exiftool -q -q -n -s3 -Orientation '" + copy + "'"), "6\n");
    // The store reports the upright size, the stored 64 x 40 turned to 40 x 64.
    EXPECT_EQ(store().ImageSize(0), QSize(40, 64));
    const QImage shown = store().FullImage(0);
    ASSERT_EQ(shown.size(), QSize(40, 64));
    // Stored red grows to the right, green down: upright (a quarter turn clockwise), red grows
    // downward and green to the left.
    EXPECT_GT(shown.pixelColor(20, 60).red(), shown.pixelColor(20, 3).red() + 150);
    EXPECT_GT(shown.pixelColor(3, 32).green(), shown.pixelColor(36, 32).green() + 150);
    const QImage thumb = store().Thumbnail(0);
    // The thumbnail is upright as well, taller than wide.
    EXPECT_LT(thumb.width(), thumb.height());
}

// Camera files often carry bytes after their JPEG data. An opened notebook keeps its images in
// the image cache and reads only their JPEG data to show them; a save copies them whole.
TEST_F(NotebookCommandsTest, BytesBehindAnImagesJpegDataStayOnDiskAndAreSavedAgain) {
    const std::string jpeg = Text(PlainJpeg(Gradient(64, 48)));
    // The trailer starts with an end-of-image marker and ends with 200000 bytes of varied values,
    // so it is much larger than the picture and looks like data other programs put after the JPEG
    // data.
    std::string trailer = "\xFF\xD9 maker trailer ";
    for (int i = 0; i < 200000; ++i)
        trailer += static_cast<char>(i * 7919 % 251);
    const std::string notebook = dir.File("padded.kvb");
    // The notebook is packed by hand because images added through the editor would not carry the
    // trailer.
    WriteFileBytes(notebook,
                   PackBytes()
                       .Int32(4)
                       .Entry("CompImage.spt",
                              PackBytes().Int32(1).Entry("1_Image.jpg", jpeg + trailer).Bytes())
                       .Entry("Names.txt", "padded\r\n")
                       .Entry("Notes.txt", "\r\n")
                       .Entry("Annotation.txt", "\r\n")
                       .Bytes());
    Guarded([&] { form().OpenNotebook(notebook); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), 1);
    auto file = store().EncodedFile(0);
    ASSERT_TRUE(file);
    // The file in the image cache holds the whole entry, trailer included.
    EXPECT_EQ(ReadFileBytes(file->Path()), jpeg + trailer);
    // Encoded gives only the bytes up to the end of the JPEG data, which is what is decoded to
    // show the image.
    EXPECT_EQ(store().Encoded(0), QByteArray(jpeg.data(), static_cast<qsizetype>(jpeg.size())));
    EXPECT_EQ(store().FullImage(0).size(), QSize(64, 48));

    const std::string saved = dir.File("saved.kvb");
    Guarded([&] { form().SaveNotebookTo(saved); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const std::string image = ImagesOf(saved).at("1_Image.jpg");
    // The saved entry ends with the whole trailer, so the save copied the cache file and did not
    // write just the JPEG data.
    ASSERT_GT(image.size(), trailer.size());
    EXPECT_EQ(image.substr(image.size() - trailer.size()), trailer);
    // The copy goes with the image.
    const std::string path = file->Path();
    // The test's own handle is dropped first, so that only the store still refers to the cache
    // file when the notebook is cleared.
    file.reset();
    parts().Run(Command::ClearAll);
    EXPECT_FALSE(PathExists(path));
}

TEST_F(NotebookCommandsTest, TextsOutsideWindows1251SurviveSaveAndOpen) {
    const QString name = QString::fromUtf8("東京 → Zürich");
    // The name and notes hold characters Windows-1251 cannot encode, and the annotation as well;
    // all three must come back unchanged.
    AddPixels(name, "naïve → note|second|");
    AddPixels(QStringLiteral("plain"), "plain|");
    parts().Notes.ed_Annotation()->setText(QString::fromUtf8("Ωmega"));
    const std::string notebook = dir.File("wide.kvb");
    Guarded([&] { form().SaveNotebookTo(notebook); });
    parts().Run(Command::ClearAll);
    Guarded([&] { form().OpenNotebook(notebook); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Names(), (std::vector<QString>{name, QStringLiteral("plain")}));
    EXPECT_EQ(form().Notebook.Notes(),
              (std::vector<std::string>{"naïve → note|second|", "plain|"}));
    EXPECT_EQ(parts().Notes.ed_Annotation()->text(), QString::fromUtf8("Ωmega"));
}

TEST_F(NotebookCommandsTest, NotebookPackedByHandFromTheFormatOpens) {
    const std::vector<uint8_t> a = PlainJpeg(Gradient(30, 20));
    const std::vector<uint8_t> b = PlainJpeg(Gradient(20, 30));
    // Numbers with a gap, extra entries that are not images, names and notes with a line too
    // few, Windows-1251 text with CR LF.
    const std::string images = PackBytes()
                                   .Int32(4)
                                   .Entry("3_Image.jpg", Text(b))
                                   .Entry("1_Image.jpg", Text(a))
                                   .Entry("readme.txt", "not an image")
                                   .Entry("Names.txt", "Hostile\r\n")
                                   .Bytes();
    const std::string notebook = PackBytes()
                                     .Int32(4)
                                     .Entry("CompImage.spt", images)
                                     .Entry("Names.txt", *Utf8ToCp1251("Мост") + "\r\n")
                                     .Entry("Notes.txt", "one|two|\r\n")
                                     .Entry("Annotation.txt", "Summer 2024\r\nignored\r\n")
                                     .Bytes();
    WriteFileBytes(dir.File("Hand.kvb"), notebook);

    fs::create_directory(dir.File("sub"));
    // The path goes through a sub folder and back with "." and "..", so the test checks that the
    // status shows the plain file name.
    Guarded([&] { form().OpenNotebook(dir.Path() + "/./sub/../Hand.kvb"); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), 2);
    // The names come from the outer Names.txt; the one inside CompImage.spt is ignored.
    EXPECT_EQ(Names(), (std::vector<QString>{QString::fromUtf8("Мост"), QString()}));
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"one|two|", ""}));
    EXPECT_EQ(parts().Notes.ed_Annotation()->text(), QStringLiteral("Summer 2024"));
    // Images load in number order, so 1_Image.jpg (30 x 20) comes before 3_Image.jpg (20 x 30)
    // however they were packed.
    EXPECT_EQ(store().ImageSize(0), QSize(30, 20));
    EXPECT_EQ(store().ImageSize(1), QSize(20, 30));
    // The status names the file itself.
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("Hand.kvb"));
    EXPECT_TRUE(StagingLeftovers().empty());
}

TEST_F(NotebookCommandsTest, FailedSaveKeepsTheOldFile) {
    AddPixels(QStringLiteral("kept"));
    const std::string notebook = dir.File("old.kvb");
    Guarded([&] { form().SaveNotebookTo(notebook); });
    ASSERT_TRUE(errors.errors.empty());
    const std::string old = ReadFileBytes(notebook);
    // A caption that is not the file's name shows whether a failed save changes the status.
    parts().Status.pn_NameNotebook()->SetCaption(QStringLiteral("before"));

    // An image whose pixels can no longer be decoded makes the save fail part way.
    AppendUndecodableImage(QStringLiteral("broken"));
    Guarded([&] { form().SaveNotebookTo(notebook); });

    // The message names the image as the strip shows it, not the staged entry.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "Cannot save \"Frame 2 broken\": the picture is damaged");
    // The old notebook is byte for byte what the first save wrote, and no temporary file is left
    // beside it.
    EXPECT_EQ(ReadFileBytes(notebook), old);
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"old.kvb"}));
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("before"));
    EXPECT_FALSE(program->InfoForm->isVisible());
    EXPECT_TRUE(StagingLeftovers().empty());
}

// Read-only is the owner-write bit, checked as such: CI runs as root, whom the system lets
// replace any file.
TEST_F(NotebookCommandsTest, SavingOverAReadOnlyNotebookIsRefusedBeforeAnythingIsWritten) {
    AddPixels(QStringLiteral("kept"));
    const std::string notebook = dir.File("Trip.kvb");
    WriteFileBytes(notebook, "the old notebook");
    // 0444 clears the owner-write bit, so the save must refuse the file by that bit before it
    // writes anything.
    chmod(notebook.c_str(), 0444);
    parts().Status.pn_NameNotebook()->SetCaption(QStringLiteral("before"));
    Guarded([&] { form().SaveNotebookTo(notebook); });
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "\"Trip.kvb\" is read-only.");
    EXPECT_EQ(ReadFileBytes(notebook), "the old notebook");
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"Trip.kvb"}));
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("before"));
    EXPECT_FALSE(program->InfoForm->isVisible());
    EXPECT_TRUE(StagingLeftovers().empty());
    // The write bit is given back at the end of the test.
    chmod(notebook.c_str(), 0644);
}

TEST_F(NotebookCommandsTest, DamagedFileLeavesTheOpenNotebookAsItWas) {
    const std::string good = Text(PlainJpeg(Gradient(16, 16)));
    // Every case except those that change the outer layout is a four-entry notebook around a
    // CompImage.spt pack; count lets a case claim more entries than the pack holds.
    auto notebookOf = [](const std::string& images, int count = 4) {
        return PackBytes()
            .Int32(count)
            .Entry("CompImage.spt", images)
            .Entry("Names.txt", "n\r\n")
            .Entry("Notes.txt", "\r\n")
            .Entry("Annotation.txt", "\r\n")
            .Bytes();
    };
    const std::string valid = notebookOf(PackBytes().Int32(1).Entry("1_Image.jpg", good).Bytes());
    // The cases whose message starts with this text differ only in the detail inside the
    // parentheses, which the test does not fix.
    const std::string damaged = "Cannot open notebook \"damaged.kvb\": it is damaged (";
    const struct {
        const char* what;
        std::string bytes;
        std::string message;  // how the error starts
    } cases[] = {
        {"truncated", valid.substr(0, valid.size() / 2), damaged},
        {"count beyond the entries",
         notebookOf(PackBytes().Int32(1).Entry("1_Image.jpg", good).Bytes(), 9), damaged},
        {"hostile outer name", PackBytes().Int32(1).Entry("../escaped.txt", "x").Bytes(), damaged},
        {"hostile inner name",
         notebookOf(PackBytes().Int32(1).Entry("../../escaped.jpg", good).Bytes()),
         damaged + "\"CompImage.spt\": "},
        {"corrupt JPEG",
         notebookOf(PackBytes()
                        .Int32(2)
                        .Entry("1_Image.jpg", good)
                        .Entry("2_Image.jpg", "\xFF\xD8\xFF garbage")
                        .Bytes()),
         "Cannot open notebook \"damaged.kvb\": image 2 is damaged (it holds no picture)"},
        {"not a JPEG", notebookOf(PackBytes().Int32(1).Entry("1_Image.jpg", "plain text").Bytes()),
         "Cannot open notebook \"damaged.kvb\": image 1 is damaged (not a JPEG file)"},
        {"not a notebook", "just some text", damaged},
    };
    // The open notebook that every failed open must leave alone: two images, a note, an annotation
    // and a status caption.
    AddPixels(QStringLiteral("one"), "note|");
    AddPixels(QStringLiteral("two"));
    parts().Notes.ed_Annotation()->setText(QStringLiteral("kept"));
    parts().Status.pn_NameNotebook()->SetCaption(QStringLiteral("open.kvb"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors are cleared for each case so the count below holds only this case's message.
        errors.errors.clear();
        const std::string path = dir.File("damaged.kvb");
        // Each case overwrites the same file, so every message names "damaged.kvb".
        WriteFileBytes(path, c.bytes);
        Guarded([&] { form().OpenNotebook(path); });
        ASSERT_EQ(errors.errors.size(), 1u);
        // Named after the file the user opened, never after the staged copies.
        EXPECT_EQ(errors.errors[0].rfind(c.message, 0), 0u) << errors.errors[0];
        // A message must not name a path under the cache home, where the staged copies live.
        EXPECT_EQ(errors.errors[0].find(home.CacheHome()), std::string::npos) << errors.errors[0];
        EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));
        EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"note|", ""}));
        EXPECT_EQ(parts().Notes.ed_Annotation()->text(), QStringLiteral("kept"));
        EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("open.kvb"));
        EXPECT_FALSE(program->InfoForm->isVisible());
        EXPECT_TRUE(StagingLeftovers().empty());
        EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"damaged.kvb"}));
        // The hostile names lead up and out of the staging folder; no file with those names may
        // appear in the cache home.
        EXPECT_FALSE(PathExists(home.CacheHome() + "/escaped.txt"));
        EXPECT_FALSE(PathExists(home.CacheHome() + "/escaped.jpg"));
    }
}

TEST_F(NotebookCommandsTest, SaveAndOpenThroughTheDialog) {
    TOpenSaveGeneralForm& dialog = *program->OpenSaveGeneralForm;
    const test::NotebookDialogPage page(dialog);
    // An empty strip saves nothing and asks nothing.
    bool dialogShown = false;
    {
        // The lambda acts for the user while the dialog is shown; here it only records that the
        // dialog came up.
        DialogAnswer answer(dialog, [&] {
            dialogShown = true;
            page.bt_CancelOpen()->click();
        });
        // The strip is empty, so Save Notebook must return without showing the dialog.
        parts().Run(Command::SaveNotebook);
    }
    EXPECT_FALSE(dialogShown);

    AddPixels(QStringLiteral("only"), "n|");
    {
        DialogAnswer answer(dialog, [&] {
            EXPECT_EQ(page.DrawPanel()->Caption(), QStringLiteral("Save Notebook"));
            EXPECT_TRUE(page.bt_SaveText()->isVisible());
            EXPECT_FALSE(page.bt_OpenText()->isVisible());
            EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
            // The name is typed without an extension; the save adds .kvb, as the check below
            // shows.
            page.Edit2()->setText(QStringLiteral("Album"));
            page.bt_SaveText()->click();
        });
        parts().Run(Command::SaveNotebook);
    }
    ASSERT_TRUE(PathExists(dir.File("Album.kvb")));
    // The dialog keeps the name last saved.
    EXPECT_EQ(dialog.NotebookName(), QStringLiteral("Album"));
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("Album.kvb"));

    AddPixels(QStringLiteral("second"));
    {
        DialogAnswer answer(dialog, [&] {
            EXPECT_EQ(page.DrawPanel()->Caption(), QStringLiteral("Open Notebook"));
            EXPECT_TRUE(page.bt_OpenText()->isVisible());
            EXPECT_FALSE(page.bt_SaveText()->isVisible());
            EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
            // No name is typed before Open; the names below show that Album.kvb is what opened,
            // replacing the image added since the save.
            page.bt_OpenText()->click();
        });
        parts().Run(Command::OpenNotebook);
    }
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("only")}));
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"n|"}));

    // Cancel changes nothing.
    {
        // Cancel is the only action, so the notebook must keep the one image from Album.kvb.
        DialogAnswer answer(dialog, [&] { page.bt_CancelOpen()->click(); });
        parts().Run(Command::OpenNotebook);
    }
    EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("only")}));
}

// Saving onto another notebook that exists asks first; No goes back to the dialog, Yes replaces
// it. The open notebook's own file (opened or saved last) is saved over without a question.
TEST_F(NotebookCommandsTest, SavingOverAnotherNotebookAsksFirst) {
    MessageRecorder messages;
    ScopedNotifier notifierScope(messages);
    TOpenSaveGeneralForm& dialog = *program->OpenSaveGeneralForm;
    const test::NotebookDialogPage page(dialog);
    const std::string other = dir.File("Other.kvb");
    WriteFileBytes(other, "somebody else's notebook");
    AddPixels(QStringLiteral("only"), "n|");

    // The name box starts with the folder's first notebook: Save would replace it.
    bool keptOpen = false;
    {
        DialogAnswer answer(dialog, [&] {
            ASSERT_TRUE(page.ExplorerTree1()->BrowseTo(QString::fromStdString(dir.Path())));
            ASSERT_EQ(page.Edit2()->text(), QStringLiteral("Other"));
            // No to the question must leave the dialog open, so keptOpen is read right after the
            // first click; then Yes on the second click lets the save replace the file.
            messages.answer = false;
            page.bt_SaveText()->click();
            keptOpen = dialog.isVisible();
            messages.answer = true;
            page.bt_SaveText()->click();
        });
        parts().Run(Command::SaveNotebook);
    }
    EXPECT_TRUE(keptOpen) << "No returns to the dialog";
    // The question is asked once for each click, the same text both times.
    EXPECT_EQ(messages.questions,
              (std::vector<std::string>(2, "Other.kvb already exists. Replace it?")));
    // The file now holds a notebook made by the save, not the text written above.
    EXPECT_EQ(
        EntryNames(ReadFileBytes(other)),
        (std::vector<std::string>{"CompImage.spt", "Names.txt", "Notes.txt", "Annotation.txt"}));
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("Other.kvb"));

    // Now it is the open notebook: saved over without a question, also after it was reopened.
    const auto saveAs = [&](const QString& name) {
        DialogAnswer answer(dialog, [&] {
            page.Edit2()->setText(name);
            page.bt_SaveText()->click();
        });
        parts().Run(Command::SaveNotebook);
    };
    messages.questions.clear();
    AddPixels(QStringLiteral("second"));
    saveAs(QStringLiteral("Other"));
    // Opening the file it was saved as keeps it the open notebook's own file, so the next save
    // asks nothing either.
    form().OpenNotebook(other);
    ASSERT_EQ(Names(), (std::vector<QString>{QStringLiteral("only"), QStringLiteral("second")}));
    saveAs(QStringLiteral("Other"));
    EXPECT_TRUE(messages.questions.empty());

    // Cleared and filled anew, the notebook is another one again.
    parts().Run(Command::ClearAll);
    AddPixels(QStringLiteral("new"));
    messages.answer = false;
    bool stillOpen = false;
    {
        DialogAnswer answer(dialog, [&] {
            page.Edit2()->setText(QStringLiteral("Other"));
            page.bt_SaveText()->click();
            stillOpen = dialog.isVisible();
            // No keeps the dialog open; Cancel then closes it without saving.
            page.bt_CancelOpen()->click();
        });
        parts().Run(Command::SaveNotebook);
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages.questions,
              (std::vector<std::string>{"Other.kvb already exists. Replace it?"}));
    // The file still holds the two names saved before the clear.
    EXPECT_EQ(EntriesOf(ReadFileBytes(other)).at("Names.txt"), "only\r\nsecond\r\n");
    EXPECT_TRUE(errors.errors.empty());
}

// A staging folder that cannot be removed when the command ends is named in a message; the
// notebook itself is saved.
TEST_F(NotebookCommandsTest, AStagingFolderThatCannotBeRemovedIsReported) {
    MessageRecorder messages;
    ScopedNotifier notifierScope(messages);
    AddPixels(QStringLiteral("only"));
    // Every removal of a private folder now fails with EBUSY, so the save's staging folder stays
    // behind.
    SetPrivateFolderUnlinkForTesting([](int, const char*) {
        errno = EBUSY;
        return -1;
    });
    const std::string notebook = dir.File("Kept.kvb");
    Guarded([&] { form().SaveNotebookTo(notebook); });
    // The real removal is put back before any check, so later steps and tests remove folders as
    // usual.
    SetPrivateFolderUnlinkForTesting(nullptr);

    // The failed removal is not an error: the notebook is written in full, and only a message
    // reports the leftover folder.
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(
        EntryNames(ReadFileBytes(notebook)),
        (std::vector<std::string>{"CompImage.spt", "Names.txt", "Notes.txt", "Annotation.txt"}));
    const std::vector<std::string> left = StagingLeftovers();
    ASSERT_EQ(left.size(), 1u);
    // The message names the full path of the folder left under the cache root.
    const std::string staging = JoinPath(JoinPath(home.CacheHome(), "kelvonotebook"), left[0]);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Could NOT delete " + staging});
    // The leftover folder is removed by hand so the temporary home is left empty.
    EXPECT_TRUE(RemoveTree(staging));
}

// Runs `work` in a child process that kills itself with SIGKILL where it likes (or at its end),
// as a user or the system kills a program half way through a command.
void RunAndKill(const std::function<void()>& work) {
    // The child gets its own copy of the process; work may end it with SIGKILL itself, or it is
    // killed after work returns.
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        raise(SIGKILL);
        // Reached only if the signal did not end the child; the exit code 1 then makes the check
        // below fail.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The parent checks that the child died of SIGKILL and did not exit normally.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class LeftoversTest : public EditorFixture {
protected:
    std::vector<std::string> CacheEntries() const {
        // Entries of the cache root, the image cache included.
        return FolderEntries(JoinPath(home.CacheHome(), "kelvonotebook"));
    }

    ScopedUserHome home;
    TempDir dir;
};

// A save, an open and a notebook executable killed half way leave their private folders and a
// temporary file beside the target. The next start of the editor removes the folders whose lock
// nobody holds (a viewer still running from its folder holds that folder's lock), and the next
// save of the target removes the temporary file.
TEST_F(LeftoversTest, WhatKilledCommandsLeftIsSweptAtTheNextStartAndSave) {
    // The old notebook is there before the killed commands, so the leftovers are beside a real
    // target.
    const std::string target = dir.File("Trip.kvb");
    WriteFileBytes(target, "old notebook");
    RunAndKill([&] {
        NotebookContent content;
        content.imageCount = 2;
        content.names = {"a", "b"};
        content.notes = {"", ""};
        // Each image is 100000 bytes; the child kills itself as soon as the image given index 1 is
        // written, part way through the save.
        content.writeImage = [](int index, const std::string& path) {
            WriteFileBytes(path, std::string(100000, 'x'));
            if (index == 1)
                raise(SIGKILL);
        };
        SaveNotebookFile(target, content, nullptr);
    });
    RunAndKill([&] {
        // Killed after writing but before the file is finished, which leaves the temporary file
        // beside the target.
        AtomicFile file(target);
        file.Write(std::string(300000, 'y'));
        raise(SIGKILL);
    });
    const std::string other = dir.File("Other.kvb");
    WriteFileBytes(other,
                   PackBytes()
                       .Int32(4)
                       .Entry("CompImage.spt",
                              PackBytes().Int32(1).Entry("1_Image.jpg", "image bytes").Bytes())
                       .Entry("Names.txt", "a\r\n")
                       .Entry("Notes.txt", "\r\n")
                       .Entry("Annotation.txt", "\r\n")
                       .Bytes());
    RunAndKill([&] {
        // Killed while it loads the staged images.
        const StagedNotebook staged = StageNotebookFile(other);
        raise(SIGKILL);
    });
    // A viewer that still runs from the folder of a killed stub.
    FolderLock viewerLock;
    // The folder's lock is taken and then held by another process, so the sweep at start sees a
    // lock held by someone else.
    const std::string viewerFolder = MakeLockedFolder(CacheRoot(), kViewerFolderPrefix, viewerLock);
    const pid_t viewer = StartLockHolder(viewerLock);
    ASSERT_GT(viewer, 0);

    // Three folders under the cache root: the killed save's, the killed open's and the viewer's;
    // the target's folder holds Trip.kvb, Other.kvb and the temporary file.
    ASSERT_EQ(CacheEntries().size(), 3u);
    ASSERT_EQ(FolderEntries(dir.Path()).size(), 3u);
    // Start runs only now, so its sweep sees all the leftovers.
    Start();
    // Only the folder whose lock is still held is left.
    EXPECT_EQ(CacheEntries(), std::vector<std::string>{FileNameOf(viewerFolder)});

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    store().AppendPixels(image, TImageParams(), QStringLiteral("blue"));
    // The save of Trip.kvb removes the temporary file the killed write left beside it.
    RunGuarded([&] { form().SaveNotebookTo(target); });
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"Other.kvb", "Trip.kvb"}));

    // The lock holder is killed and waited for, so no process outlives the test.
    kill(viewer, SIGKILL);
    waitpid(viewer, nullptr, 0);
}

class CommandLineTest : public EditorFixture {
protected:
    ScopedUserHome home;
    TempDir dir;
};

TEST_F(CommandLineTest, NamedNotebookOpensOnce) {
    const std::string images =
        PackBytes().Int32(1).Entry("1_Image.jpg", Text(PlainJpeg(Gradient(12, 12)))).Bytes();
    WriteFileBytes(dir.File("start.kvb"), PackBytes()
                                              .Int32(4)
                                              .Entry("CompImage.spt", images)
                                              .Entry("Names.txt", "first\r\n")
                                              .Entry("Notes.txt", "\r\n")
                                              .Entry("Annotation.txt", "\r\n")
                                              .Bytes());
    int opened = 0;
    // The second path does not exist, yet no error is expected: only the first named notebook is
    // opened.
    Start({dir.File("start.kvb"), "ignored.kvb"}, [&](TMainForm& main) {
        // The first call counts and opens the file with no handler set during the real open;
        // afterwards the handler only counts, so any further open request shows in the count
        // without opening anything.
        main.OpenNotebookHandler = [&main, &opened](const std::string& path) {
            ++opened;
            main.OpenNotebookHandler = nullptr;
            main.OpenNotebook(path);
            main.OpenNotebookHandler = [&opened](const std::string&) { ++opened; };
        };
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().Count() == 1; }, 5000));
    // A further 1.3 s gives a repeated open from start-up time to be counted before the count is
    // checked.
    QTest::qWait(1300);
    EXPECT_EQ(opened, 1);
    // The start timer is stopped once the named notebook is opened.
    EXPECT_FALSE(parts().StartTimer()->isActive());
    EXPECT_EQ(store().Name(0), QStringLiteral("first"));
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("start.kvb"));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(CommandLineTest, MissingNotebookGivesOneErrorAndAnEmptyNotebook) {
    // The named file does not exist.
    Start({dir.File("missing.kvb")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.errors.empty(); }, 5000));
    QTest::qWait(1300);
    ASSERT_EQ(errors.errors.size(), 1u);
    // The single error names the file that was asked for.
    EXPECT_NE(errors.errors[0].find("missing.kvb"), std::string::npos) << errors.errors[0];
    EXPECT_EQ(store().Count(), 0);
    EXPECT_FALSE(parts().StartTimer()->isActive());
    // The status names no notebook, since nothing was opened.
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QString());
    EXPECT_FALSE(program->InfoForm->isVisible());
}

}  // namespace
}  // namespace kn::test
