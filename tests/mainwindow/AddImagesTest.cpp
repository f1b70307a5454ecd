// Adding images: files through the work function and the dialog, drops, paste, and files that
// cannot be read.
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "codec/ImageCodec.h"
#include "codec/ImageFormat.h"
#include "codec/QtBitmap.h"
#include "dialogs/InfoForm.h"
#include "dialogs/SaveDialogForm.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/ImageBitmap.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/StoreFixture.h"
#include "tests/support/TempDir.h"
#include "widgets/CodecDecode.h"

namespace kn::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert-im6.q16";

// Image files made for the tests, one folder per test.
class AddImagesTest : public StoreFixture {
public:
    void SetUp() override {
        // The private copies of the encoded images go under this home's cache.
        home = std::make_unique<ScopedUserHome>();
    }
    void TearDown() override { program.reset(); }

    std::string Png(const std::string& name, QSize size = {300, 200}, QColor colour = Qt::red) {
        const std::string path = files.File(name);
        EXPECT_TRUE(
            Filled(size.width(), size.height(), colour).save(QString::fromStdString(path), "PNG"));
        return path;
    }

    // A 640 x 480 JPEG whose EXIF block names its camera and carries a 160 x 120 thumbnail.
    std::string CameraJpeg(const std::string& name) {
        const std::string path = files.File(name);
        TImageParams params;
        params.HasExif = true;
        params.Make = "Kelvo Cam";
        params.ExifThumbnail =
            std::make_unique<TImageBitmap>(BitmapFromQImage(Filled(160, 120, QColor(10, 200, 30))));
        SaveImageFile(path, BitmapFromQImage(Filled(640, 480, QColor(200, 40, 40))), params);
        return path;
    }

    std::string Converted(const std::string& name, const QStringList& recipe) {
        const std::string path = files.File(name);
        QStringList args = recipe;
        args << QString::fromStdString(path);
        EXPECT_EQ(QProcess::execute(kConvert, args), 0) << name;
        return path;
    }
    std::string ThreeFrameGif(const std::string& name) {
        return Converted(name, {"-size", "40x30", "xc:red", "xc:lime", "xc:blue"});
    }
    std::string ThreeSizeIcon(const std::string& name) {
        return Converted(name,
                         {"-size", "64x64", "xc:blue", "-define", "icon:auto-resize=64,32,16"});
    }

    std::string Bmp(const std::string& name, QSize size = {30, 20}) {
        const std::string path = files.File(name);
        EXPECT_TRUE(Filled(size.width(), size.height(), Qt::yellow)
                        .save(QString::fromStdString(path), "BMP"));
        return path;
    }

    std::string Garbage(const std::string& name) {
        const std::string path = files.File(name);
        WriteFileBytes(path, "this is no picture at all");
        return path;
    }

    void Add(const std::vector<std::string>& paths) {
        RunGuarded([&] { form().AddImageFiles(paths); });
    }

    // Strip, hidden view, names and notes hold one entry per image, the frames are numbered,
    // the last image is selected and shown, and the count is in the status bar.
    void ExpectInStep(int count) {
        TImageStore& store = *form().Images;
        EXPECT_EQ(store.Count(), count);
        EXPECT_EQ(parts().Strip.ThumbView2()->ImageCount(), count);
        EXPECT_EQ(form().Notebook.Notes().size(), static_cast<size_t>(count));
        EXPECT_TRUE(store.InStep());
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(parts().Strip.ThumbView1()->TopText(i), QString("Frame %1").arg(i + 1));
        EXPECT_EQ(parts().Status.pn_NumImage()->Caption(), QString("Images: %1").arg(count));
        if (count > 0) {
            EXPECT_EQ(parts().Strip.ThumbView1()->SelectedImage(), count - 1);
            EXPECT_EQ(parts().Strip.ThumbView2()->SelectedImage(), count - 1);
            EXPECT_EQ(parts().Status.pn_FileName()->Caption(), store.Name(count - 1));
        }
        EXPECT_FALSE(program->InfoForm->isVisible());
    }

    // A record completed by the command: reset, with an EXIF block and a 160-pixel-wide
    // thumbnail made from the strip's thumbnail, which the strip then shows.
    void ExpectCompleted(int index, QSize stripThumbnail) {
        TImageStore& store = *form().Images;
        for (const TImageParams* params : {&parts().Strip.ThumbView1()->Params(index),
                                           &parts().Strip.ThumbView2()->Params(index)}) {
            EXPECT_TRUE(params->HasExif) << index;
            ASSERT_TRUE(params->ExifThumbnail) << index;
            EXPECT_EQ(params->ExifThumbnail->Width(), 160) << index;
            EXPECT_EQ(params->ExifThumbnail->Height(),
                      std::max(1, 160 * stripThumbnail.height() / stripThumbnail.width()))
                << index;
            EXPECT_TRUE(params->Make.empty()) << index;
        }
        const QSize shown = store.Thumbnail(index).size();
        EXPECT_EQ(std::max(shown.width(), shown.height()), 120) << index;
    }

    std::unique_ptr<ScopedUserHome> home;
    TempDir files;
};

TEST_F(AddImagesTest, AddTable) {
    struct Row {
        const char* name;
        int existing;  // images there before
        std::function<std::vector<std::string>(AddImagesTest&)> files;
        std::vector<QString> added;  // names of the new images
    };
    const std::vector<Row> rows = {
        {"png and camera jpeg into an empty notebook",
         0,
         [](AddImagesTest& t) {
             return std::vector<std::string>{t.Png("a.png"), t.CameraJpeg("camera.jpg")};
         },
         {"a.png", "camera.jpg"}},
        {"adding to three images",
         3,
         [](AddImagesTest& t) {
             return std::vector<std::string>{t.Png("b.png", {90, 120}), t.CameraJpeg("c.JPG")};
         },
         {"b.png", "c.JPG"}},
        {"three-frame gif",
         0,
         [](AddImagesTest& t) { return std::vector<std::string>{t.ThreeFrameGif("anim.gif")}; },
         {"anim.gif", "anim.gif", "anim.gif"}},
        {"three-size icon",
         1,
         [](AddImagesTest& t) { return std::vector<std::string>{t.ThreeSizeIcon("sizes.ico")}; },
         {"sizes.ico", "sizes.ico", "sizes.ico"}},
        {"nothing chosen", 2, [](AddImagesTest&) { return std::vector<std::string>{}; }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        parts().Status.pn_NameNotebook()->SetCaption("holiday.kvb");
        std::vector<QString> before;
        for (int i = 0; i < row.existing; ++i) {
            AddImage(QString("old%1").arg(i), "note " + std::to_string(i));
            // The one record both views show.
            store().EditParams(i, [](TImageParams& params) { params.HasExif = true; });
            before.push_back(QString("old%1").arg(i));
        }
        const std::vector<std::string> chosen = row.files(*this);
        Add(chosen);
        EXPECT_TRUE(errors.errors.empty()) << (errors.errors.empty() ? "" : errors.errors[0]);
        // The progress window counted the files and is gone.
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).Label1()->text(), "Add Image(s)");
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).Label2()->text(), "");
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Max(),
                  static_cast<double>(chosen.size()));
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Position(),
                  chosen.empty() ? 0.0 : static_cast<double>(chosen.size() - 1));

        std::vector<QString> names = before;
        names.insert(names.end(), row.added.begin(), row.added.end());
        EXPECT_EQ(Names(), names);
        ExpectInStep(static_cast<int>(names.size()));
        for (int i = 0; i < row.existing; ++i) {
            EXPECT_EQ(form().Notebook.Note(i), "note " + std::to_string(i));
            EXPECT_EQ(parts().Strip.ThumbView1()->Params(i).Make,
                      QString("old%1").arg(i).toStdString());
        }
        for (size_t i = before.size(); i < names.size(); ++i) {
            const int index = static_cast<int>(i);
            EXPECT_EQ(form().Notebook.Note(i), "");
            if (names[i].endsWith(".jpg", Qt::CaseInsensitive)) {
                // The camera's own record and thumbnail stay.
                EXPECT_EQ(parts().Strip.ThumbView1()->Params(index).Make, "Kelvo Cam");
                EXPECT_EQ(parts().Strip.ThumbView2()->Params(index).Make, "Kelvo Cam");
                EXPECT_EQ(store().Thumbnail(index).size(), QSize(120, 90));
                EXPECT_EQ(store().ImageSize(index), QSize(640, 480));
            } else {
                EXPECT_TRUE(parts().Strip.ThumbView1()->Params(index).HasExif);
            }
        }
        // The notebook name goes: the notebook is no longer the file it came from.
        EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), "");
        program.reset();
    }
}

TEST_F(AddImagesTest, ImagesWithoutExifGetAResetRecordWithA160PixelThumbnail) {
    Start();
    Add({Png("wide.png", {300, 200}), Png("tall.png", {60, 240})});
    ASSERT_EQ(store().Count(), 2);
    ExpectCompleted(0, {120, 80});
    // A tall strip thumbnail (30 x 120) gives a thumbnail 160 wide and 640 high; the strip
    // shows it reduced into its cell.
    ExpectCompleted(1, {30, 120});
    EXPECT_EQ(store().Thumbnail(1).size(), QSize(30, 120));
    // The EXIF tab shows the thumbnail of the selected image.
    EXPECT_FALSE(parts().Info.ThumbImage()->IsEmpty());
}

// An earlier image whose EXIF was cleared is left alone by a later addition: its IPTC and XMP
// data stay, and it is not given an EXIF block behind the user's back.
TEST_F(AddImagesTest, CompletionTouchesOnlyTheImagesTheCommandAdded) {
    Start();
    AddImage("cleared", "kept note");
    TImageParams params;
    params.HasExif = false;
    params.Make = "cleared";
    params.IptcInfo.AddText(2, 5, "Harbour at dawn");
    params.XmpPacket = "<x:xmpmeta/>";
    store().SetParams(0, params);
    const QImage thumbnailBefore = store().Thumbnail(0);

    Add({Png("new.png")});
    ExpectInStep(2);
    for (const TImageParams* old :
         {&parts().Strip.ThumbView1()->Params(0), &parts().Strip.ThumbView2()->Params(0)}) {
        EXPECT_FALSE(old->HasExif);
        EXPECT_FALSE(old->ExifThumbnail);
        EXPECT_EQ(old->IptcInfo.FindItem(2, 5), 0);
        EXPECT_EQ(old->XmpPacket, "<x:xmpmeta/>");
    }
    EXPECT_EQ(store().Thumbnail(0), thumbnailBefore);
    EXPECT_EQ(form().Notebook.Note(0), "kept note");
    ExpectCompleted(1, {120, 80});
}

// Each file is read and decoded once; the store keeps a private copy of its bytes, from which
// the full pixels of every frame come back on demand, even after the file went.
TEST_F(AddImagesTest, FullPixelsComeFromThePrivateCopyOfEachFrame) {
    Start();
    const std::string gif = ThreeFrameGif("anim.gif");
    const std::string jpeg = CameraJpeg("camera.jpg");
    const QByteArray jpegBytes = QByteArray::fromStdString(ReadFileBytes(jpeg));
    Add({gif, jpeg});
    ASSERT_EQ(store().Count(), 4);
    std::filesystem::remove(gif);
    std::filesystem::remove(jpeg);

    const QColor frames[] = {Qt::red, QColor(0, 255, 0), Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QImage full = store().FullImage(i);
        EXPECT_EQ(full.size(), QSize(40, 30));
        EXPECT_EQ(full.pixelColor(20, 15).rgb(), frames[i].rgb()) << i;
    }
    const QImage photo = store().FullImage(3);
    EXPECT_EQ(photo.size(), QSize(640, 480));
    EXPECT_EQ(store().ImageSize(3), photo.size());
    EXPECT_NEAR(photo.pixelColor(320, 240).red(), 200, 4);
    // The file's bytes stay as they were, for a save that keeps a JPEG's compressed data.
    EXPECT_EQ(store().Encoded(3), jpegBytes);
    // The preview shows the last image in full.
    EXPECT_EQ(parts().Preview.ImageView1()->Image().size(), QSize(640, 480));

    // The copies live under the cache root and go with the images.
    const std::string cache = home->CacheHome() + "/kelvonotebook";
    auto copies = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
            n += entry.is_regular_file() && entry.path().filename() != kFolderLockName;
        return n;
    };
    EXPECT_EQ(copies(), 2);
    QTest::mouseClick(parts().Frame.bt_RemoveAll(), Qt::LeftButton);
    EXPECT_EQ(copies(), 0);
}

// A file that cannot be read does not stop the command: every other file is added, the bar
// follows all of them, and one message at the end names each file that was not added with its
// reason; what was added is complete and in step, and the progress window is gone.
// The picture shown once the command ends (the last file's) is decoded with the thumbnails; it
// is the picture a decode of the file gives, upright and in full, whatever file comes last.
TEST_F(AddImagesTest, ThePreviewAfterAddingShowsTheLastPictureInFullAndUpright) {
    const auto sideways = [this](const std::string& name) {
        const std::string path = files.File(name);
        TImageParams params;
        params.HasExif = true;
        QImage picture = Filled(640, 480, QColor(200, 40, 40));
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 100; ++x)
                picture.setPixelColor(x, y, QColor(20, 40, 220));
        SaveImageFile(path, BitmapFromQImage(picture), params);
        EXPECT_EQ(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Orientation#=6",
                                                 QString::fromStdString(path)}),
                  0);
        return path;
    };
    struct Row {
        const char* name;
        std::vector<std::string> (*files)(AddImagesTest&, const std::string& sideways);
        QSize shown;
    };
    const Row rows[] = {
        {"a photo on its side after others",
         [](AddImagesTest& t, const std::string& side) {
             return std::vector<std::string>{t.Png("a.png"), t.CameraJpeg("b.jpg"), side};
         },
         {480, 640}},
        {"the photo alone",
         [](AddImagesTest&, const std::string& side) { return std::vector<std::string>{side}; },
         {480, 640}},
        {"a GIF's frames last",
         [](AddImagesTest& t, const std::string&) {
             return std::vector<std::string>{t.CameraJpeg("c.jpg"), t.ThreeFrameGif("d.gif")};
         },
         {40, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        errors.errors.clear();
        const std::vector<std::string> paths = row.files(*this, sideways("side.jpg"));
        const QByteArray last = QByteArray::fromStdString(ReadFileBytes(paths.back()));
        Add(paths);
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        const int count = store().Count();
        const QImage shown = parts().Preview.ImageView1()->Image();
        EXPECT_EQ(shown.size(), row.shown);
        EXPECT_EQ(store().ImageSize(count - 1), row.shown);
        const TImageFormat format = ImageFormatOfPath(paths.back());
        const int32_t frame = format == TImageFormat::Gif ? 2 : 0;
        EXPECT_EQ(shown, CodecDecodeFunction(format, paths.back(), frame)(last))
            << "the same pixels as a decode of the file";
        EXPECT_EQ(store().FullImage(count - 1), shown);
        program.reset();
    }
}

// A last picture whose full pixels need more memory than decoding may take is still added by
// its thumbnail; the preview's decode is refused as any decode of it is.
TEST_F(AddImagesTest, ALastPictureTooLargeToDecodeInFullIsAddedAndItsDecodeRefusedWhenShown) {
    Start();
    errors.errors.clear();
    SetDecodeBudgetBytes(600 << 10);  // the 1/8 decode of 640 x 480 fits, the full one does not
    Add({Png("small.png", {20, 20}), CameraJpeg("photo.jpg")});
    EXPECT_EQ(store().Count(), 2);
    EXPECT_EQ(store().ImageSize(1), QSize(640, 480));
    EXPECT_THROW(store().FullImage(1), TooLargeToOpen);
    SetDecodeBudgetBytes(0);
    EXPECT_EQ(store().FullImage(1).size(), QSize(640, 480)) << "decoded once it fits";
    program.reset();
}

TEST_F(AddImagesTest, EveryReadableFileIsAddedAndTheOthersReportedTogether) {
    struct Row {
        const char* name;
        std::function<std::string(AddImagesTest&)> bad;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"bytes that are no picture", [](AddImagesTest& t) { return t.Garbage("broken.png"); }, ""},
        {"a file that is gone", [](AddImagesTest& t) { return t.files.File("gone.jpg"); },
         "No such file"},
        {"a folder",
         [](AddImagesTest& t) {
             std::filesystem::create_directory(t.files.File("folder.png"));
             return t.files.File("folder.png");
         },
         ""},
        {"a cut-off jpeg",
         [](AddImagesTest& t) {
             const std::string path = t.CameraJpeg("cut.jpg");
             std::filesystem::resize_file(path, 40);
             return path;
         },
         ""},
        {"a picture that needs more memory than decoding may take",
         [](AddImagesTest& t) {
             SetDecodeBudgetBytes(16 << 20);
             return t.Png("vast.png", {2000, 2000});
         },
         "is too large to open here: it needs 46 MB."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        errors.errors.clear();
        AddImage("old");
        const std::string bad = row.bad(*this);
        const std::string alsoBad = Garbage("last.gif");
        Add({Png("first.png"), bad, Png("third.png", {50, 100}), alsoBad});

        ASSERT_EQ(errors.errors.size(), 1u);
        const std::string& message = errors.errors[0];
        EXPECT_NE(message.find("2 files could not be added"), std::string::npos) << message;
        EXPECT_NE(message.find(bad), std::string::npos) << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << message;
        EXPECT_NE(message.find(alsoBad), std::string::npos) << message;
        EXPECT_LT(message.find(bad), message.find(alsoBad)) << "in the order of the files";
        EXPECT_EQ(Names(), (std::vector<QString>{"old", "first.png", "third.png"}));
        ExpectInStep(3);
        ExpectCompleted(1, {120, 80});
        ExpectCompleted(2, {60, 120});
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Position(), 3.0);
        program.reset();
        SetDecodeBudgetBytes(0);
    }
    // A single file that cannot be read is reported by its own message.
    Start();
    errors.errors.clear();
    const std::string broken = Garbage("broken.bmp");
    Add({broken, Png("fine.png")});
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].find("files could not be added"), std::string::npos);
    EXPECT_NE(errors.errors[0].find(broken), std::string::npos) << errors.errors[0];
    EXPECT_EQ(Names(), (std::vector<QString>{"fine.png"}));
    ExpectInStep(1);
}

// The files are decoded on a pool, several at once, some faster than others: the pictures still
// come in the order of the files, each under its own file's name and size (a GIF's frames
// together), and the files that fail are named in their places, every file after them added.
TEST_F(AddImagesTest, ManyFilesComeInTheirOrderWithTheFailuresInTheirPlaces) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "added");
        Start();
        errors.errors.clear();
        std::vector<std::string> paths;
        std::vector<QString> names;
        std::vector<QSize> sizes;
        std::vector<std::string> bad;
        for (int i = 0; i < 36; ++i) {
            const std::string stem = (drop ? "d" : "a") + std::to_string(i);
            if (i % 11 == 4) {
                bad.push_back(Garbage(stem + ".png"));
                paths.push_back(bad.back());
                continue;
            }
            QSize size(20 + i, 30 + 2 * i);
            if (i % 7 == 2) {
                paths.push_back(CameraJpeg(stem + ".jpg"));
                size = {640, 480};
            } else if (i % 13 == 6) {
                paths.push_back(ThreeFrameGif(stem + ".gif"));
                size = {40, 30};
                for (int frame = 0; frame < 2; ++frame) {
                    names.push_back(QString::fromStdString(FileNameOf(paths.back())));
                    sizes.push_back(size);
                }
            } else {
                paths.push_back(i % 2 ? Png(stem + ".png", size) : Bmp(stem + ".bmp", size));
            }
            names.push_back(QString::fromStdString(FileNameOf(paths.back())));
            sizes.push_back(size);
        }
        RunGuarded([&] {
            if (drop)
                form().FormDropFiles(paths);
            else
                form().AddImageFiles(paths);
        });

        EXPECT_EQ(Names(), names);
        ExpectInStep(static_cast<int>(names.size()));
        for (size_t k = 0; k < sizes.size(); ++k)
            EXPECT_EQ(store().ImageSize(static_cast<int>(k)), sizes[k]) << names[k].toStdString();
        ASSERT_EQ(errors.errors.size(), 1u);
        const std::string& message = errors.errors[0];
        EXPECT_NE(message.find(std::to_string(bad.size()) + " files could not be added"),
                  std::string::npos)
            << message;
        size_t at = 0;
        for (const std::string& path : bad) {
            const size_t found = message.find(path, at);
            EXPECT_NE(found, std::string::npos) << path << " in order in " << message;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Position(), 35.0);
        program.reset();
    }
}

TEST_F(AddImagesTest, AddImagesThroughTheDialog) {
    Start();
    Png("a.png");
    Png("b.png", {50, 50}, Qt::blue);
    Png("c.png", {50, 50}, Qt::green);
    TSaveDialogForm& dialog = *program->SaveDialogForm;
    const test::SaveDialogPage page(dialog);

    // Cancel adds nothing and leaves the dialog in open mode.
    WhenShown(dialog, [&] { page.bt_CancelOpen()->click(); });
    parts().Run(Command::AddImages);
    EXPECT_EQ(store().Count(), 0);
    EXPECT_FALSE(dialog.SaveMode());
    EXPECT_EQ(parts().Status.pn_NumImage()->Caption(), "");

    // Open with no row selected loads nothing; on an empty notebook nothing is selected.
    WhenShown(dialog, [&] {
        page.ExplorerTree1()->BrowseTo(QString::fromStdString(files.Path()));
        page.ListBox1()->clearSelection();
        page.bt_OpenImage()->click();
    });
    parts().Run(Command::AddImages);
    EXPECT_EQ(store().Count(), 0);
    EXPECT_EQ(parts().Status.pn_NumImage()->Caption(), "Images: 0");

    // Two rows picked: added in list order.
    WhenShown(dialog, [&] {
        page.ExplorerTree1()->BrowseTo(QString::fromStdString(files.Path()));
        page.ListBox1()->clearSelection();
        for (int i = 0; i < page.ListBox1()->count(); ++i) {
            const QString text = page.ListBox1()->item(i)->text();
            page.ListBox1()->item(i)->setSelected(text == "a.png" || text == "c.png");
        }
        page.bt_OpenImage()->click();
    });
    parts().Run(Command::AddImages);
    EXPECT_EQ(Names(), (std::vector<QString>{"a.png", "c.png"}));
    ExpectInStep(2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(AddImagesTest, DropSequences) {
    struct Row {
        const char* name;
        std::function<std::vector<std::string>(AddImagesTest&)> dropped;
        std::vector<QString> names;
        std::vector<std::string> opened;
    };
    const std::vector<Row> rows = {
        // The stand-in opener replaces nothing: the real one replaces the strip only once the
        // notebook has been read whole (ADroppedNotebookFileOpens, ADamagedDroppedNotebook...).
        {"jpeg, notebook, png: the notebook opens, the rest goes",
         [](AddImagesTest& t) {
             return std::vector<std::string>{t.CameraJpeg("a.jpg"), t.files.File("book.KVB"),
                                             t.Png("c.png")};
         },
         {"a.jpg"},
         {"book.KVB"}},
        {"only text files",
         [](AddImagesTest& t) {
             return std::vector<std::string>{t.files.File("a.txt"), t.files.File("b.txt")};
         },
         {},
         {}},
        {"other kinds are skipped, a folder named as an image too",
         [](AddImagesTest& t) {
             std::filesystem::create_directory(t.files.File("dir.jpg"));
             return std::vector<std::string>{t.files.File("x.tif"),   t.ThreeSizeIcon("i.ico"),
                                             t.files.File("dir.jpg"), std::string(),
                                             t.Bmp("d.DIB"),          t.ThreeFrameGif("g.gif")};
         },
         {"d.DIB", "g.gif", "g.gif", "g.gif"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> opened;
        Start({}, [&](TMainForm& main) {
            main.OpenNotebookHandler = [&](const std::string& path) {
                opened.push_back(FileNameOf(path));
            };
        });
        parts().Status.pn_NameNotebook()->SetCaption("holiday.kvb");
        const std::vector<std::string> dropped = row.dropped(*this);
        form().FormDropFiles(dropped);
        // Every dropped file is a step of the bar, a skipped one too.
        EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Max(),
                  static_cast<double>(dropped.size()));
        if (row.opened.empty()) {
            EXPECT_EQ(test::ProgressPage(*program->InfoForm).Label1()->text(), "Add Image(s)");
            EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Position(),
                      static_cast<double>(dropped.size() - 1));
        }
        EXPECT_EQ(opened, row.opened);
        EXPECT_EQ(Names(), row.names);
        EXPECT_TRUE(store().InStep());
        EXPECT_FALSE(program->InfoForm->isVisible());
        if (row.opened.empty()) {
            ExpectInStep(static_cast<int>(row.names.size()));
            EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), "holiday.kvb");
        }
        if (row.names.empty() && row.opened.empty()) {
            // With no image neither end of the strip counts as fully visible.
            EXPECT_TRUE(parts().Held.Scroll().DownVisible);
            EXPECT_TRUE(parts().Held.Scroll().AppVisible);
        }
        program.reset();
    }
}

TEST_F(AddImagesTest, AnUnreadableDroppedFileDoesNotStopTheDrop) {
    Start();
    const std::string broken = Garbage("broken.png");
    const std::string gone = files.File("gone.bmp");
    RunGuarded([&] { form().FormDropFiles({Png("a.png"), broken, Png("c.png"), gone}); });
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find(broken), std::string::npos) << errors.errors[0];
    EXPECT_NE(errors.errors[0].find(gone), std::string::npos) << errors.errors[0];
    EXPECT_EQ(Names(), (std::vector<QString>{"a.png", "c.png"}));
    ExpectInStep(2);
    ExpectCompleted(0, {120, 80});
    ExpectCompleted(1, {120, 80});
}

// A dropped notebook file really opens, in place of what the drop added before it.
TEST_F(AddImagesTest, ADroppedNotebookFileOpens) {
    Start();
    Add({Png("one.png"), CameraJpeg("two.jpg")});
    const std::string notebook = files.File("book.kvb");
    form().SaveNotebookTo(notebook);
    QTest::mouseClick(parts().Frame.bt_RemoveAll(), Qt::LeftButton);
    ASSERT_EQ(store().Count(), 0);

    form().FormDropFiles({Png("before.png"), notebook, Png("after.png")});
    EXPECT_EQ(Names(), (std::vector<QString>{"one.png", "two.jpg"}));
    ExpectInStep(2);
    EXPECT_EQ(parts().Strip.ThumbView1()->Params(1).Make, "Kelvo Cam");
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(AddImagesTest, ADamagedDroppedNotebookLeavesTheOpenNotebookAsItWas) {
    Start();
    Add({Png("one.png"), CameraJpeg("two.jpg")});
    const std::string notebook = files.File("damaged.kvb");
    WriteFileBytes(notebook, std::string("\x04\x00\x00\x00\x09\x00", 6));

    // As the drop event runs it: inside the command guard.
    RunGuarded([&] { form().FormDropFiles({notebook, Png("after.png")}); });
    EXPECT_EQ(Names(), (std::vector<QString>{"one.png", "two.jpg"}));
    ExpectInStep(2);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find("damaged.kvb"), std::string::npos) << errors.errors[0];
    EXPECT_FALSE(program->InfoForm->isVisible());
}

// The images dropped before a notebook that cannot be opened are finished like any others
// (EXIF completion, selection, count) before the notebook's error is shown; an image file of the
// drop that could not be read is named in the same message.
TEST_F(AddImagesTest, ImagesDroppedBeforeADamagedNotebookAreFinishedFirst) {
    Start();
    Add({CameraJpeg("one.jpg")});
    const std::string notebook = files.File("damaged.kvb");
    WriteFileBytes(notebook, std::string("\x04\x00\x00\x00\x09\x00", 6));
    const std::string broken = Garbage("broken.png");
    parts().Status.pn_NameNotebook()->SetCaption("holiday.kvb");

    RunGuarded([&] {
        form().FormDropFiles({Png("two.png", {90, 30}), broken, notebook, Png("after.png")});
    });
    EXPECT_EQ(Names(), (std::vector<QString>{"one.jpg", "two.png"}));
    ExpectInStep(2);
    ExpectCompleted(1, {90, 30});
    EXPECT_EQ(parts().Strip.ThumbView1()->Params(0).Make, "Kelvo Cam")
        << "the open image is untouched";
    EXPECT_EQ(form().SelectedImage.Index(), 1);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find(broken), std::string::npos) << errors.errors[0];
    EXPECT_NE(errors.errors[0].find("damaged.kvb"), std::string::npos) << errors.errors[0];
    EXPECT_FALSE(program->InfoForm->isVisible());
}

// Files dropped from the desktop reach the same handler once the drop event has returned.
TEST_F(AddImagesTest, ADropEventAddsItsLocalFiles) {
    Start();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(Png("one.png"))),
                   QUrl("https://example.com/two.png"),
                   QUrl::fromLocalFile(QString::fromStdString(Png("three.png")))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &drop);
    EXPECT_EQ(store().Count(), 0);
    QTRY_COMPARE(store().Count(), 2);
    EXPECT_EQ(Names(), (std::vector<QString>{"one.png", "three.png"}));
    delete data;
}

TEST_F(AddImagesTest, PasteAppendsTheClipboardImage) {
    Start();
    AddImage("first");
    AddImage("second");
    parts().Status.pn_NameNotebook()->SetCaption("holiday.kvb");

    // Text on the clipboard: nothing happens.
    QGuiApplication::clipboard()->setText("not a picture");
    QTest::mouseClick(parts().Frame.bt_Paste(), Qt::LeftButton);
    EXPECT_EQ(store().Count(), 2);

    QGuiApplication::clipboard()->setImage(Filled(400, 100, QColor(0, 0, 255)));
    QTest::mouseClick(parts().Frame.bt_Paste(), Qt::LeftButton);
    ASSERT_EQ(store().Count(), 3);
    EXPECT_EQ(Names(), (std::vector<QString>{"first", "second", "Clipboard"}));
    ExpectInStep(3);
    EXPECT_EQ(form().Notebook.Note(2), "");
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), "holiday.kvb");
    for (const TImageParams* params :
         {&parts().Strip.ThumbView1()->Params(2), &parts().Strip.ThumbView2()->Params(2)}) {
        EXPECT_TRUE(params->HasExif);
        ASSERT_TRUE(params->ExifThumbnail);
        // Made from the full pasted image: 400 x 100 gives 160 x 40.
        EXPECT_EQ(params->ExifThumbnail->Width(), 160);
        EXPECT_EQ(params->ExifThumbnail->Height(), 40);
        EXPECT_EQ(params->Width, 400);
    }
    EXPECT_EQ(store().Thumbnail(2).size(), QSize(120, 30));
    EXPECT_EQ(store().FullImage(2).size(), QSize(400, 100));
    EXPECT_EQ(store().FullImage(2).pixelColor(10, 10).rgb(), QColor(0, 0, 255).rgb());
    EXPECT_TRUE(errors.errors.empty());
}

// The image copies in the cache folder.
size_t CachedCopies() {
    size_t copies = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CacheRootPath(), error))
        copies += entry.path().extension() == ".img" ? 1 : 0;
    return copies;
}

// When the cache's disk has no room for the program's copy of a file, the file is named as not
// added, for that reason, and nothing of it stays: no image, no copy, no piece of one.
TEST_F(AddImagesTest, AFullCacheNamesTheUsersFileAndAddsNothingOfIt) {
    const struct {
        const char* what;
        uint64_t room;  // bytes free on the cache's disk
        std::vector<QString> added;
    } rows[] = {
        {"no room at all", 100, {}},
        {"room for the small file", 20000, {"small.png"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Start();
        errors.errors.clear();
        form().ImageCache.SetFreeSpace([room = row.room](const std::string&) { return room; });
        const std::string first = Png("small.png");
        const std::string second = Bmp("large.bmp", {300, 200});
        ASSERT_LT(std::filesystem::file_size(first), 20000u);
        ASSERT_GT(std::filesystem::file_size(second), 20000u);
        Add({first, second});

        const std::string full =
            "there is no room left in the cache folder \"" + CacheRootPath() + "\".";
        const auto notAdded = [&](const std::string& path) {
            return "\"" + path + "\" could not be added: " + full;
        };
        ASSERT_EQ(errors.errors.size(), 1u);
        if (row.added.empty())
            EXPECT_EQ(errors.errors[0],
                      "2 files could not be added:\n" + notAdded(first) + "\n" + notAdded(second));
        else
            EXPECT_EQ(errors.errors[0], notAdded(second));
        EXPECT_EQ(Names(), row.added);
        ExpectInStep(static_cast<int>(row.added.size()));
        EXPECT_EQ(CachedCopies(), row.added.size()) << "no copy of a file not added";
        program.reset();
    }
}

}  // namespace
}  // namespace kn::test
