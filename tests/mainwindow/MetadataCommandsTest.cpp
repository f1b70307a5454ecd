// Clear Exif, EXIF Save Changes, Clear IPTC and IPTC Save Changes driven through their buttons,
// with text typed into the grids' cell editors; what they store is read back from the images of a
// saved notebook by exiftool.
#include <QInputMethodEvent>
#include <QLineEdit>
#include <filesystem>
#include <map>
#include <utility>

#include "mainwindow/logic/MetadataGrids.h"
#include "metadata/ExifBlock.h"
#include "metadata/JpegReader.h"
#include "platform/base/Error.h"
#include "tests/mainwindow/StoreFixture.h"
#include "tests/metadata/ExiftoolTags.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

namespace fs = std::filesystem;

constexpr int kExifTab = 0;
constexpr int kIptcTab = 1;

// The IPTC items of MetadataCommandsTest::Photo as dataset:bytes, the record version exiftool
// writes last.
const std::vector<std::string> kPhotoIptc = {"25:harbour", "118:someone",
                                             std::string("0:\0\x04", 4)};

// Every file and folder under `root`, with its size.
std::map<std::string, uintmax_t> TreeOf(const std::string& root) {
    std::map<std::string, uintmax_t> tree;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        tree[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return tree;
}

std::map<std::string, std::string> EntriesOf(const std::string& packBytes) {
    std::map<std::string, std::string> entries;
    for (auto& [name, contents] : PackEntries(packBytes))
        entries[name] = contents;
    return entries;
}

// The compressed picture of a JPEG file: everything from its first scan on.
std::string ScanData(const std::string& jpeg) {
    size_t scan = 0;
    SegmentsOf(Bytes(jpeg), &scan);
    return jpeg.substr(scan);
}

// What exiftool reads of the tags the commands edit, one "name: value" line each.
std::string Exiftool(const std::string& path, const std::string& tags) {
    return CommandOutput("exiftool -q -q -s -s -sep '|' " + tags + " '" + path + "' 2>&1");
}

bool HasThumbnail(const TImageParams& record) {
    return record.ExifThumbnail && !record.ExifThumbnail->Empty();
}

// Everything a record holds that a JPEG file gets from it: the EXIF block it writes, whether it
// has EXIF, its IPTC items and its XMP packet.
struct RecordView {
    std::vector<uint8_t> exif;
    bool hasExif;
    std::vector<std::string> iptc;
    std::string xmp;
    bool operator==(const RecordView&) const = default;
};
RecordView ViewOf(const TImageParams& record) {
    TImageParams copy;
    copy.CopyAllFrom(record);
    RecordView view{{}, record.HasExif, {}, record.XmpPacket};
    BuildExifBlock(copy, view.exif, true);
    for (int32_t i = 0; i < record.IptcInfo.Count(); ++i)
        view.iptc.push_back(std::to_string(record.IptcInfo.DatasetOf(i)) + ":" +
                            record.IptcInfo.TextOf(i));
    return view;
}

class MetadataCommandsTest : public StoreFixture {
protected:
    void SetUp() override {
        home = std::make_unique<ScopedUserHome>();
        Start();
    }
    void TearDown() override { program.reset(); }

    bool HaveExiftool() { return !CommandOutput("command -v exiftool").empty(); }

    // A JPEG file of our writer with metadata written by exiftool.
    std::string Jpeg(const std::string& name, const std::string& exiftoolArguments, int width = 96,
                     int height = 64) {
        const std::string path = files.File(name);
        const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(width, height));
        WriteFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
        if (!exiftoolArguments.empty()) {
            const std::string command =
                "exiftool -q -q -overwrite_original " + exiftoolArguments + " '" + path + "' 2>&1";
            EXPECT_EQ(CommandOutput(command), "") << command;
        }
        return path;
    }

    // A camera-like file: EXIF with GPS and a thumbnail, IPTC keywords and a contact (2:118,
    // a dataset the IPTC grid does not show), XMP.
    std::string Photo(const std::string& name) {
        const std::string thumbnail = files.File("thumbnail-of-" + name);
        const std::vector<uint8_t> small = PlainJpeg(Gradient(32, 24));
        WriteFileBytes(thumbnail, std::string(small.begin(), small.end()));
        return Jpeg(name,
                    "-Make=Kelvo -Model=K1 -FNumber=4 -GPSLatitude=48.5 -GPSLatitudeRef=N "
                    "-IPTC:Keywords=harbour -IPTC:Contact=someone -XMP:Title=xmptitle "
                    "'-ThumbnailImage<=" +
                        thumbnail + "'");
    }

    void Add(const std::vector<std::string>& paths) {
        RunGuarded([&] { form().AddImageFiles(paths); });
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        ASSERT_EQ(store().Count(), static_cast<int>(paths.size()));
    }

    // Types `text` into the value cell of `row` as a user does: the cell becomes the current
    // one, F2 opens its editor, the old text is selected and typed over. Text outside Latin-1
    // arrives as an input method's commit. The editor is left open.
    void TypeIntoCell(TStringGrid* grid, int row, const QString& text) {
        parts().Info.PageControl1()->setCurrentIndex(grid == parts().Info.StringGrid1() ? kExifTab
                                                                                        : kIptcTab);
        grid->setFocus();
        grid->setCurrentCell(row - 1, 0);
        grid->setCurrentCell(row - 1, 1);
        ASSERT_TRUE(grid->CellEditing()) << "row " << row;
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "row " << row;
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        bool latin = true;
        for (const QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin) {
            QTest::keyClicks(editor, text);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(editor, &commit);
        }
        ASSERT_EQ(editor->text(), text);
    }

    void Click(TSpeedButton* button, int tab) {
        parts().Info.PageControl1()->setCurrentIndex(tab);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The records of image `index` are equal (the preview's too when it is the selected one);
    // the record they hold.
    const TImageParams& Records(int index) {
        const TImageParams& strip = parts().Strip.ThumbView1()->Params(index);
        EXPECT_EQ(ViewOf(parts().Strip.ThumbView2()->Params(index)), ViewOf(strip));
        if (index == parts().Strip.ThumbView1()->SelectedImage()) {
            EXPECT_EQ(ViewOf(parts().Preview.ImageView1()->IOParams()), ViewOf(strip));
        }
        return strip;
    }

    QString Exif(int row) { return parts().Info.StringGrid1()->Cells(1, row); }
    QString Iptc(int row) { return parts().Info.StringGrid2()->Cells(1, row); }

    // The image files of a notebook the editor saves now, by entry name.
    std::map<std::string, std::string> SavedImages() {
        const std::string notebook = files.File("edited.kvb");
        RunGuarded([&] { form().SaveNotebookTo(notebook); });
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
        return EntriesOf(EntriesOf(ReadFileBytes(notebook)).at("CompImage.spt"));
    }
    std::string SavedImage(const std::map<std::string, std::string>& images, int number) {
        const std::string path = files.File("saved" + std::to_string(number) + ".jpg");
        WriteFileBytes(path, images.at(std::to_string(number) + "_Image.jpg"));
        return path;
    }

    std::unique_ptr<ScopedUserHome> home;
    TempDir files;
};

TEST_F(MetadataCommandsTest, TheFourCommandsDoNothingOnAnEmptyStrip) {
    const std::string cache = fs::path(home->CacheHome()) / "kelvonotebook";
    const auto before = TreeOf(cache);
    parts().Info.StringGrid2()->SetCells(1, 3, QStringLiteral("typed"));
    Click(parts().Info.bt_AssignExif(), kExifTab);
    Click(parts().Info.bt_ClearExif(), kExifTab);
    Click(parts().Info.SpeedButton14(), kIptcTab);
    Click(parts().Info.bt_ClearIPTC(), kIptcTab);
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Iptc(3), QStringLiteral("typed"));
    EXPECT_EQ(parts().Info.StringGrid1()->Cells(0, 2), QString());
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
    EXPECT_EQ(TreeOf(cache), before);
}

// EXIF Save Changes and IPTC Save Changes on the first of four images, then Save Notebook: the
// saved image carries what was typed, and opening the notebook shows it again.
TEST_F(MetadataCommandsTest, TypedValuesReachTheSavedNotebook) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    Add({Photo("one.jpg"), Photo("two.jpg"), Photo("three.jpg"), Photo("four.jpg")});
    ClickThumbnail(0);
    ASSERT_EQ(parts().Strip.ThumbView1()->SelectedImage(), 0);
    ASSERT_EQ(Exif(2), QStringLiteral("Kelvo"));

    const QString title = QString::fromUtf8("Αθήνα 東京");
    TypeIntoCell(parts().Info.StringGrid1(), 2, QStringLiteral("Nikon"));
    TypeIntoCell(parts().Info.StringGrid1(), 11, QStringLiteral("2.8"));
    TypeIntoCell(parts().Info.StringGrid1(), 43, title);
    // The click leaves the last cell's editor open: what it holds is saved too.
    Click(parts().Info.bt_AssignExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();

    const TImageParams& record = Records(0);
    EXPECT_EQ(record.Make, "Nikon");
    EXPECT_EQ(record.FNumber, 2.8);
    EXPECT_EQ(record.XPTitle, title.toStdU16String());
    EXPECT_STREQ(record.Model.c_str(), "K1") << "untouched rows keep their values";
    EXPECT_TRUE(record.HasExif);
    ASSERT_TRUE(record.ExifThumbnail);
    EXPECT_EQ(record.ExifThumbnail->Width(), 160);
    EXPECT_EQ(record.ExifThumbnail->Height(), 106);
    // The refresh shows what was stored.
    EXPECT_EQ(Exif(2), QStringLiteral("Nikon"));
    EXPECT_EQ(Exif(11), QStringLiteral("2.8"));
    EXPECT_EQ(Exif(43), title);
    EXPECT_EQ(parts().Info.ThumbImage()->Image().width(), 160);

    TypeIntoCell(parts().Info.StringGrid2(), 3, QStringLiteral("a; b;; c"));
    Click(parts().Info.SpeedButton14(), kIptcTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Iptc(3), QStringLiteral("a; b;; c")) << "no refresh: the grid keeps the text";
    for (const TImageParams* list :
         {&parts().Strip.ThumbView1()->Params(0), &parts().Strip.ThumbView2()->Params(0),
          &std::as_const(*parts().Preview.ImageView1()).IOParams()})
        EXPECT_TRUE(list->IptcInfo.UserChanged());
    // The keywords take the place of the old one; the contact and the record version, which the
    // grid does not show, stay.
    EXPECT_EQ(ViewOf(Records(0)).iptc,
              (std::vector<std::string>{"25:a", "25:b", "25:c", "118:someone",
                                        std::string("0:\0\x04", 4)}));
    EXPECT_EQ(ViewOf(Records(1)).iptc, kPhotoIptc) << "other images keep theirs";

    const std::string saved = SavedImage(SavedImages(), 1);
    EXPECT_EQ(Exiftool(saved,
                       "-Make -Model -FNumber -XPTitle -IPTC:Keywords -IPTC:Contact "
                       "-XMP:Title -GPSLatitudeRef#"),
              "Make: Nikon\nModel: K1\nFNumber: 2.8\nXPTitle: Αθήνα 東京\nKeywords: a|b|c\n"
              "Contact: someone\nTitle: xmptitle\nGPSLatitudeRef: N\n");
    EXPECT_EQ(CommandOutput("exiftool -b -ThumbnailImage '" + saved +
                            "' | /usr/bin/identify-im6.q16 -format '%wx%h' - 2>&1"),
              "160x106");

    // Opened again, the notebook shows the stored values.
    RunGuarded([&] { form().OpenNotebook(files.File("edited.kvb")); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ClickThumbnail(0);
    EXPECT_EQ(Exif(2), QStringLiteral("Nikon"));
    EXPECT_EQ(Exif(43), title);
    EXPECT_EQ(Iptc(3), QStringLiteral("a; b; c"));
}

// Clear Exif on the fourth image passes its record through a JPEG in memory: nothing is written
// to disk, the EXIF fields, GPS and thumbnail are gone, IPTC and XMP stay, and the picture that a
// save writes keeps its compressed data.
TEST_F(MetadataCommandsTest, ClearExifKeepsIptcXmpAndThePicture) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    const std::string fourth = Photo("four.jpg");
    Add({Photo("one.jpg"), Photo("two.jpg"), Photo("three.jpg"), fourth});
    ClickThumbnail(3);
    ASSERT_FALSE(parts().Info.ThumbImage()->IsEmpty());
    const std::string cache = fs::path(home->CacheHome()) / "kelvonotebook";
    const auto before = TreeOf(cache);

    Click(parts().Info.bt_ClearExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(TreeOf(cache), before) << "no file is left behind";

    const TImageParams& record = Records(3);
    // The record carries the cleared EXIF block read back from the JPEG: it still has EXIF.
    EXPECT_TRUE(record.HasExif);
    EXPECT_EQ(record.Make, "");
    EXPECT_EQ(record.Model, "");
    EXPECT_EQ(record.FNumber, -1);
    EXPECT_TRUE(record.ExifTagSet.empty());
    EXPECT_EQ(record.GPSLatitudeRef, "");
    EXPECT_FALSE(HasThumbnail(record));
    EXPECT_EQ(ViewOf(record).iptc, kPhotoIptc);
    EXPECT_NE(record.XmpPacket.find("xmptitle"), std::string::npos);
    EXPECT_EQ(record.Width, 96);
    EXPECT_EQ(record.Height, 64);
    // The refresh shows the cleared record.
    EXPECT_EQ(Exif(2), QString());
    EXPECT_EQ(Exif(11), QStringLiteral("-1"));
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
    EXPECT_EQ(Iptc(3), QStringLiteral("harbour"));
    EXPECT_EQ(parts().Preview.ImageView1()->Image().size(), QSize(96, 64));
    EXPECT_EQ(Records(2).Make, "Kelvo") << "other images keep theirs";

    const std::string saved = SavedImage(SavedImages(), 4);
    EXPECT_EQ(Exiftool(saved,
                       "-Make -Model -FNumber -GPSLatitudeRef -ThumbnailLength "
                       "-IPTC:Keywords -IPTC:Contact -XMP:Title"),
              "Keywords: harbour\nContact: someone\nTitle: xmptitle\n");
    EXPECT_EQ(ScanData(ReadFileBytes(saved)), ScanData(ReadFileBytes(fourth)));
    // The image keeps the cleared EXIF block, which holds its resolution and what EXIF requires
    // beside it, and nothing else.
    EXPECT_EQ(CommandOutput("exiftool -q -q -a -G1 -s -s -EXIF:all '" + saved + "'"),
              "[IFD0] XResolution: 72\n[IFD0] YResolution: 72\n[IFD0] ResolutionUnit: inches\n"
              "[IFD0] YCbCrPositioning: Centered\n");
    EXPECT_EQ(CommandOutput("exiftool -q -q -s2 -validate -warning -error '" + saved + "'"),
              "Validate: OK\n");
}

// A record whose EXIF no JPEG segment can hold cannot pass through the JPEG: Clear Exif reports
// it and changes no record.
TEST_F(MetadataCommandsTest, AClearExifThatFailsChangesNoRecord) {
    Add({Jpeg("one.jpg", "-Make=Kelvo")});
    TImageParams huge;
    huge.CopyAllFrom(parts().Strip.ThumbView2()->Params(0));
    huge.ImageDescription.assign(70000, 'x');
    store().SetParams(0, huge);
    form().SelectImage(0);
    const RecordView before = ViewOf(Records(0));
    Click(parts().Info.bt_ClearExif(), kExifTab);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors.front().rfind("Cannot clear the EXIF data of \"one.jpg\": ", 0), 0u)
        << errors.errors.front();
    EXPECT_EQ(ViewOf(Records(0)), before);
    EXPECT_EQ(Records(0).Make, "Kelvo");
    EXPECT_EQ(Records(0).ImageDescription.size(), 70000u);
    EXPECT_EQ(Exif(2), QStringLiteral("Kelvo"));
}

// Clear IPTC empties the lists of the three records and the grid's value column; the next save
// writes no IPTC dataset.
TEST_F(MetadataCommandsTest, ClearIptcLeavesNoDatasetInTheSavedImage) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    Add({Photo("one.jpg"), Photo("two.jpg")});
    ClickThumbnail(1);
    ASSERT_EQ(Iptc(3), QStringLiteral("harbour"));
    // A cell still in its editor is cleared too, and stays so when the editor would close.
    TypeIntoCell(parts().Info.StringGrid2(), 1, QStringLiteral("typed name"));
    Click(parts().Info.bt_ClearIPTC(), kIptcTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    parts().Info.StringGrid1()->setFocus();
    for (int row = 1; row <= 31; ++row)
        EXPECT_EQ(Iptc(row), QString()) << row;
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 3), QStringLiteral("Keywords"));
    EXPECT_TRUE(ViewOf(Records(1)).iptc.empty());
    EXPECT_TRUE(parts().Strip.ThumbView2()->Params(1).IptcInfo.UserChanged());

    const std::map<std::string, std::string> images = SavedImages();
    EXPECT_EQ(CommandOutput("exiftool -q -q -a -G1 -s -IPTC:all '" + SavedImage(images, 2) + "'"),
              "");
    // The XMP title mirrors the IPTC object name and goes with it; the rest stays.
    EXPECT_EQ(Exiftool(SavedImage(images, 2), "-Make -XMP:Title"), "Make: Kelvo\n");
    EXPECT_EQ(Exiftool(SavedImage(images, 1), "-IPTC:Keywords"), "Keywords: harbour\n");
}

// Text in any script: the grids show UTF-8 IPTC as it is, take accented letters, and the saved
// image carries them for other programs, with every dataset the grid does not show.
TEST_F(MetadataCommandsTest, GridsShowAndStoreTextInAnyScript) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    Add({Jpeg("utf8.jpg",
              "-charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8 -IPTC:City=Αθήνα "
              "-IPTC:Headline=Москва -IPTC:ObjectName=old -Make=Kelvo")});
    ClickThumbnail(0);
    EXPECT_EQ(Iptc(9), QString::fromUtf8("Αθήνα"));
    TypeIntoCell(parts().Info.StringGrid2(), 1, QString::fromUtf8("José Núñez"));
    Click(parts().Info.SpeedButton14(), kIptcTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    TypeIntoCell(parts().Info.StringGrid1(), 1, QString::fromUtf8("Müller café"));
    Click(parts().Info.bt_AssignExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Exif(1), QString::fromUtf8("Müller café"));

    const std::string saved = SavedImage(SavedImages(), 1);
    EXPECT_EQ(Exiftool(saved,
                       "-IPTC:CodedCharacterSet -IPTC:ObjectName -IPTC:City -IPTC:Headline "
                       "-EXIF:ImageDescription"),
              "CodedCharacterSet: UTF8\nObjectName: José Núñez\nCity: Αθήνα\nHeadline: Москва\n"
              "ImageDescription: Müller café\n");
}

// The XMP properties that mirror EXIF and IPTC fields follow Save Changes and go with Clear Exif
// and Clear IPTC, each of its own side.
TEST_F(MetadataCommandsTest, XmpTwinsFollowTheCommands) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    Add({Jpeg("xmp.jpg",
              "-EXIF:ImageDescription=old -IPTC:ObjectName=name -XMP:Description=old "
              "-XMP:Title=name -XMP:Rating=2")});
    ClickThumbnail(0);
    const std::string xmp = "-XMP:Title -XMP:Description -XMP:Rating";
    TypeIntoCell(parts().Info.StringGrid1(), 1, QString::fromUtf8("Αθήνα"));
    Click(parts().Info.bt_AssignExif(), kExifTab);
    TypeIntoCell(parts().Info.StringGrid2(), 1, QStringLiteral("new name"));
    Click(parts().Info.SpeedButton14(), kIptcTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Exiftool(SavedImage(SavedImages(), 1), xmp),
              "Title: new name\nDescription: Αθήνα\nRating: 2\n");

    Click(parts().Info.bt_ClearExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Exiftool(SavedImage(SavedImages(), 1), xmp), "Title: new name\nRating: 2\n");

    Click(parts().Info.bt_ClearIPTC(), kIptcTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Exiftool(SavedImage(SavedImages(), 1), xmp), "Rating: 2\n");
}

// A value that cannot be stored is refused at Save Changes with a message naming its row, the
// records keep their values, and the notebook can be saved as before.
TEST_F(MetadataCommandsTest, ValuesThatCannotBeStoredAreRefusedAndTheNotebookStillSaves) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    Add({Photo("one.jpg")});
    ClickThumbnail(0);
    const RecordView before = ViewOf(Records(0));
    const struct {
        TStringGrid* grid;
        int row;
        QString typed;
        TSpeedButton* button;
        int tab;
        std::string message;
    } cases[] = {
        {parts().Info.StringGrid1(), 1, QString(70000, QChar('d')), parts().Info.bt_AssignExif(),
         kExifTab,
         "Cannot store the changes: with \"ImageDescription\" (70000 bytes) the EXIF data would "
         "not fit a JPEG segment (65533 bytes) even without its thumbnail"},
        {parts().Info.StringGrid1(), 4, QStringLiteral("-1"), parts().Info.bt_AssignExif(),
         kExifTab, "Cannot store \"-1\" in \"Orientation\": it takes whole numbers from 1 to 8"},
        {parts().Info.StringGrid2(), 2, QString(70000, QChar('c')), parts().Info.SpeedButton14(),
         kIptcTab,
         "Cannot store \"cccccccccccccccccccccccccccccccccccccccc...\" in \"Caption/Abstract\": "
         "it holds 70000 bytes, the most this field takes is 2000"},
    };
    for (const auto& c : cases) {
        const QString shown = c.grid->Cells(1, c.row);
        c.grid->SetCells(1, c.row, c.typed);
        Click(c.button, c.tab);
        ASSERT_EQ(errors.errors.size(), 1u) << c.message;
        EXPECT_EQ(errors.errors[0], c.message);
        errors.errors.clear();
        EXPECT_EQ(ViewOf(Records(0)), before) << c.message;
        c.grid->SetCells(1, c.row, shown);
    }
    const std::string saved = SavedImage(SavedImages(), 1);
    EXPECT_EQ(Exiftool(saved, "-Make -IPTC:Keywords"), "Make: Kelvo\nKeywords: harbour\n");
}

// "Add Thumbnail to Exif" gives an image without a thumbnail a 160-pixel-wide one of its picture;
// unticked, the record keeps the thumbnail it has (none).
TEST_F(MetadataCommandsTest, SaveChangesMakesTheThumbnailWhenTicked) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    // EXIF without a thumbnail (an image without any EXIF gets one when it is added).
    Add({Jpeg("plain.jpg", "-Make=Kelvo", 400, 300), Jpeg("other.jpg", "-Make=Kelvo", 400, 300)});
    ClickThumbnail(0);
    ASSERT_TRUE(parts().Info.cb_AddThumbnail()->isChecked()) << "ticked when the window is made";
    ASSERT_FALSE(HasThumbnail(parts().Preview.ImageView1()->IOParams()));
    Click(parts().Info.bt_AssignExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const TImageParams& record = Records(0);
    ASSERT_TRUE(record.ExifThumbnail);
    EXPECT_EQ(record.ExifThumbnail->Width(), 160);
    EXPECT_EQ(record.ExifThumbnail->Height(), 120);
    EXPECT_EQ(parts().Info.ThumbImage()->Image().size(), QSize(160, 120));

    ClickThumbnail(1);
    parts().Info.cb_AddThumbnail()->setChecked(false);
    TypeIntoCell(parts().Info.StringGrid1(), 2, QStringLiteral("NoThumb"));
    Click(parts().Info.bt_AssignExif(), kExifTab);
    EXPECT_FALSE(HasThumbnail(Records(1)));
    EXPECT_TRUE(Records(1).HasExif);
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());

    const std::map<std::string, std::string> images = SavedImages();
    EXPECT_EQ(CommandOutput("exiftool -b -ThumbnailImage '" + SavedImage(images, 1) +
                            "' | /usr/bin/identify-im6.q16 -format '%wx%h' - 2>&1"),
              "160x120");
    EXPECT_EQ(Exiftool(SavedImage(images, 2), "-Make -ThumbnailLength"), "Make: NoThumb\n");
}

// The new EXIF thumbnail of a photo stored on its side (Orientation 6) is kept as the picture is
// stored, and shown upright like the picture.
TEST_F(MetadataCommandsTest, TheNewThumbnailOfASidewaysPhotoIsStoredAsThePictureIs) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    Add({Jpeg("side.jpg", "-Orientation#=6", 400, 300)});
    ClickThumbnail(0);
    ASSERT_EQ(parts().Preview.ImageView1()->Image().size(), QSize(300, 400)) << "shown upright";
    Click(parts().Info.bt_AssignExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const TImageParams& record = Records(0);
    ASSERT_TRUE(record.ExifThumbnail);
    EXPECT_EQ(record.ExifThumbnail->Width(), 160);
    EXPECT_EQ(record.ExifThumbnail->Height(), 120);
    EXPECT_EQ(record.Orientation, 6);
    EXPECT_EQ(parts().Info.ThumbImage()->Image().size(), QSize(120, 160));
}

// A number row that holds no number stops EXIF Save Changes before anything is stored: an error
// box names the text, the row and what it takes, the three records stay as they were and the
// grid keeps what was typed.
TEST_F(MetadataCommandsTest, AnFNumberThatIsNoNumberChangesNothing) {
    Add({Jpeg("one.jpg", "-Make=Kelvo -FNumber=4")});
    ClickThumbnail(0);
    for (const QString& bad : {QStringLiteral("abc"), QString()}) {
        errors.errors.clear();
        const RecordView before = ViewOf(Records(0));
        TypeIntoCell(parts().Info.StringGrid1(), 2, QStringLiteral("Changed"));
        TypeIntoCell(parts().Info.StringGrid1(), 11, bad);
        Click(parts().Info.bt_AssignExif(), kExifTab);
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors.front(), "Cannot store \"" + bad.toStdString() +
                                             "\" in \"FNumber\": it takes numbers from 0 to "
                                             "4294967295");
        EXPECT_EQ(ViewOf(Records(0)), before);
        EXPECT_EQ(Exif(2), QStringLiteral("Changed"));
        EXPECT_EQ(Exif(11), bad);
    }
    // Typed again as a number, everything is stored; a resolution with a fraction as well.
    TypeIntoCell(parts().Info.StringGrid1(), 5, QStringLiteral("72.5"));
    TypeIntoCell(parts().Info.StringGrid1(), 11, QStringLiteral("5.6"));
    errors.errors.clear();
    Click(parts().Info.bt_AssignExif(), kExifTab);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(Records(0).Make, "Changed");
    EXPECT_EQ(Records(0).FNumber, 5.6);
    EXPECT_EQ(Records(0).XResolution, 72.5);
    EXPECT_EQ(Records(0).DpiX, 72);
    EXPECT_EQ(Exif(5), QStringLiteral("72.5"));
}

// EXIF Save Changes of Make on real camera files: exiftool finds every other tag as it was, the
// maker note and GPS included.
// A value pasted into a cell's editor is taken whole, however long (a line edit cuts it at 32767
// characters without a word); Save Changes then refuses what the field cannot hold, naming the
// row, and stores nothing.
TEST_F(MetadataCommandsTest, ALongPasteIsTakenWholeAndRefusedByItsRow) {
    Add({Jpeg("one.jpg", "-Make=Kelvo -IPTC:Caption-Abstract=short")});
    ClickThumbnail(0);
    const RecordView before = ViewOf(Records(0));
    const struct {
        TStringGrid* grid;
        int row;
        TSpeedButton* button;
        std::string message;
    } cases[] = {
        {parts().Info.StringGrid1(), 1, parts().Info.bt_AssignExif(),
         "Cannot store the changes: with \"ImageDescription\" (70000 bytes) the EXIF data would "
         "not fit a JPEG segment (65533 bytes) even without its thumbnail"},
        {parts().Info.StringGrid2(), 2, parts().Info.SpeedButton14(),
         "Cannot store \"pppppppppppppppppppppppppppppppppppppppp...\" in \"Caption/Abstract\": "
         "it holds 70000 bytes, the most this field takes is 2000"},
    };
    const QString paste(70000, QLatin1Char('p'));
    for (const auto& c : cases) {
        TypeIntoCell(c.grid, c.row, QString());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->insert(paste);
        EXPECT_EQ(editor->text().size(), paste.size()) << c.message;
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(errors.errors.size(), 1u) << c.message;
        EXPECT_EQ(errors.errors[0], c.message);
        errors.errors.clear();
        EXPECT_EQ(c.grid->Cells(1, c.row).size(), paste.size()) << "the grid keeps what was typed";
        EXPECT_EQ(ViewOf(Records(0)), before) << c.message;
    }
}

TEST_F(MetadataCommandsTest, ChangingMakeKeepsEveryOtherTagOfCameraFiles) {
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    const std::string folder = KN_CAMERA_FIXTURES;
    const std::vector<std::string> names = {"apple_iphone7.jpg", "canon_eos20d.jpg",
                                            "nikon_d2hs.jpg", "ricoh_caplio_pro_g3.jpg"};
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(folder + "/" + name);
    Add(paths);
    parts().Info.cb_AddThumbnail()->setChecked(false);
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        ClickThumbnail(i);
        // exiftool reads a maker note by the maker's name: it stays at the front.
        TypeIntoCell(parts().Info.StringGrid1(), 2, Exif(2) + QStringLiteral(" edited"));
        Click(parts().Info.bt_AssignExif(), kExifTab);
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    }
    const std::map<std::string, std::string> images = SavedImages();
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto before = ExiftoolTags(paths[i]);
        const auto after = ExiftoolTags(SavedImage(images, static_cast<int>(i) + 1));
        const std::vector<std::string> lost = Difference(before, after);
        const std::vector<std::string> added = Difference(after, before);
        ASSERT_EQ(added.size(), 1u) << Lines(added);
        EXPECT_TRUE(added.front().starts_with("[IFD0] Make: ") &&
                    added.front().ends_with(" edited"))
            << added.front();
        ASSERT_EQ(lost.size(), 1u) << Lines(lost);
        EXPECT_TRUE(lost.front().starts_with("[IFD0] Make: ")) << lost.front();
        EXPECT_NE(CommandOutput("exiftool -q -q -s -s -s -MakerNoteVersion -MakerNotes:all '" +
                                paths[i] + "' | head -c 1"),
                  "")
            << "the file has a maker note to keep";
    }
}

}  // namespace
}  // namespace kn::test
