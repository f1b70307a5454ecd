// Save Image As through the editor's image file dialog in every format, with the transparent
// colour picked in the picker, and Save All Images through the folder picker: what the files
// hold as independent readers (ImageMagick, exiftool, Qt) see it, names, and failures.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <array>
#include <cstdlib>
#include <functional>

#include "codec/ImageCodec.h"
#include "codec/QtBitmap.h"
#include "dialogs/DirectoryDialogForm.h"
#include "dialogs/InfoForm.h"
#include "dialogs/SaveDialogForm.h"
#include "dialogs/TransparentForm.h"
#include "mainwindow/ImageSaveCommands.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/logic/StatusTexts.h"
#include "platform/base/Error.h"
#include "platform/base/Notifier.h"
#include "platform/bitmap/Geometry.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/StoreFixture.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "widgets/CodecDecode.h"
#include "widgets/logic/ReducedScale.h"

namespace kn::test {
namespace {

constexpr const char* kIdentify = "/usr/bin/identify-im6.q16";
constexpr const char* kConvert = "/usr/bin/convert-im6.q16";

enum Format { kBmp, kJpeg, kPng, kGif, kTga, kTiff, kPcx, kIco };

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A picture like a photograph's (far more than 256 colours) with a white block at its left and
// white pixels strewn over it: the colour the transparency tests pick.
QImage PhotoWithWhite(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * 7 + y * 3) % 250));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 5; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    for (int i = 0; i < 40; ++i)
        image.setPixel(width / 2 + i * 3 % (width / 2), i * 7 % height, qRgb(255, 255, 255));
    return image;
}

// The bytes of a GIF that tell its transparency and interlacing.
struct GifFacts {
    bool transparent = false;
    int transparentIndex = -1;
    QRgb transparentEntry = 0;
    bool interlaced = false;
};

GifFacts ReadGifFacts(const std::string& bytes) {
    GifFacts facts;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes.at(i)); };
    const auto tableSize = [](uint8_t packed) { return size_t{3} << ((packed & 7) + 1); };
    std::string globalTable, table;
    size_t p = 13;
    if (byte(10) & 0x80) {
        globalTable = bytes.substr(p, tableSize(byte(10)));
        p += globalTable.size();
    }
    while (p < bytes.size()) {
        if (byte(p) == 0x21) {
            if (byte(p + 1) == 0xF9) {
                facts.transparent = byte(p + 3) & 1;
                facts.transparentIndex = facts.transparent ? byte(p + 6) : -1;
            }
            p += 2;
            while (byte(p) != 0)
                p += byte(p) + 1;
            ++p;
        } else if (byte(p) == 0x2C) {
            const uint8_t packed = byte(p + 9);
            facts.interlaced = packed & 0x40;
            table = globalTable;
            if (packed & 0x80)
                table = bytes.substr(p + 10, tableSize(packed));
            break;
        } else {
            break;
        }
    }
    if (facts.transparentIndex >= 0 && size_t(facts.transparentIndex) * 3 + 2 < table.size()) {
        const size_t e = size_t(facts.transparentIndex) * 3;
        facts.transparentEntry =
            qRgb(uint8_t(table[e]), uint8_t(table[e + 1]), uint8_t(table[e + 2]));
    }
    return facts;
}

// The PNG's colour type (2 RGB, 6 RGBA) and the compression level its zlib header states (0
// fastest to 3 best).
std::pair<int, int> PngFacts(const std::string& bytes) {
    const size_t idat = bytes.find("IDAT");
    if (bytes.size() < 26 || idat == std::string::npos || idat + 6 > bytes.size())
        return {-1, -1};
    return {static_cast<uint8_t>(bytes[25]), static_cast<uint8_t>(bytes[idat + 5]) >> 6};
}

// The pixels as ImageMagick reads them: 8-bit red, green, blue.
std::string MagickPixels(const std::string& path) {
    return CommandOutput(std::string(kConvert) + " '" + path + "' -depth 8 rgb:- 2>/dev/null");
}

// One pixel as ImageMagick reads it: red, green, blue and alpha, 8 bits each.
std::array<int, 4> MagickPixel(const std::string& path, int x, int y) {
    const std::string raw = CommandOutput(
        std::string(kConvert) + " '" + path + "[0]' -alpha on -crop 1x1+" + std::to_string(x) +
        "+" + std::to_string(y) + " +repage -depth 8 rgba:- 2>/dev/null");
    if (raw.size() != 4)
        return {-1, -1, -1, -1};
    return {static_cast<uint8_t>(raw[0]), static_cast<uint8_t>(raw[1]),
            static_cast<uint8_t>(raw[2]), static_cast<uint8_t>(raw[3])};
}

std::string RgbBytes(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string out;
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return out;
}

std::string ExifTool(const std::string& path, const std::string& tags) {
    return CommandOutput("exiftool -q -q -s -n " + tags + " '" + path + "' 2>/dev/null");
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class ImageSaveTest : public StoreFixture {
protected:
    void SetUp() override {
        Start();
        QDir().mkdir(Q(out.File("out")));
    }
    void TearDown() override { program.reset(); }

    TSaveDialogForm& dialog() { return *program->SaveDialogForm; }
    std::string OutFile(const std::string& name) const { return out.File("out/" + name); }

    // Adds image files as Add Image(s) does; the last one is then selected.
    void Add(const std::vector<std::string>& paths) {
        RunGuarded([&] { form().AddImageFiles(paths); });
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    }
    std::string PngFile(const std::string& name, const QImage& image) {
        const std::string path = files.File(name);
        EXPECT_TRUE(image.save(Q(path), "PNG"));
        return path;
    }
    void AddPng(const std::string& name, const QImage& image) { Add({PngFile(name, image)}); }

    // A JPEG with EXIF, GPS, IPTC and XMP as a camera and a photo program leave them.
    std::string RichJpeg(const std::string& name) {
        const std::string path = files.File(name);
        const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(160, 120));
        WriteFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
        const std::string command =
            "exiftool -q -q -overwrite_original -Make=Kelvo -Model='Cam 7' "
            "-DateTimeOriginal='2024:05:06 10:11:12' -GPSLatitude=48.5 -GPSLatitudeRef=N "
            "-GPSLongitude=11.25 -GPSLongitudeRef=W -IPTC:Keywords=harbour -IPTC:City=Port "
            "-XMP:Title='Evening tide' '" +
            path + "' 2>&1";
        EXPECT_EQ(CommandOutput(command), "") << command;
        return path;
    }

    // Runs Save Image As: the dialog's folder, name, format and options are set as the user
    // sets them and Save is clicked; `then` looks at the dialog after the click (it closes the
    // dialog itself when the save kept it open).
    void SaveImageAs(const std::string& folder, const QString& name, int format,
                     const std::function<void(TSaveDialogForm&)>& options = {},
                     const std::function<void(TSaveDialogForm&)>& then = {}) {
        bool shown = false;
        DialogAnswer answer(dialog(), [&] {
            shown = true;
            TSaveDialogForm& d = dialog();
            const test::SaveDialogPage page(d);
            if (!folder.empty()) {
                EXPECT_TRUE(page.ExplorerTree1()->BrowseTo(Q(folder)));
            }
            page.Edit2KeyFilter()->SetText(name);
            page.ComboBox2()->setCurrentIndex(format);
            if (options)
                options(d);
            QTest::mouseClick(page.bt_SaveImage(), Qt::LeftButton);
            if (then)
                then(d);
            // A save that failed unexpectedly must not leave the test waiting on the dialog.
            const bool open = d.isVisible();
            if (open)
                page.bt_CancelSave()->click();
            EXPECT_FALSE(open) << "the dialog stayed open";
        });
        if (viaPopupMenu)
            parts().Popup.Entry(Command::SaveImageAs)->trigger();
        else
            parts().Frame.bt_SaveImageAs()->click();
        EXPECT_TRUE(shown);
    }

    // Answers the picker's next showing with a press and release at the view's point `at`.
    std::unique_ptr<DialogAnswer> PickAt(QPoint at) {
        TTransparentForm& picker = *program->TransparentForm;
        return std::make_unique<DialogAnswer>(picker, [&picker, at] {
            QTest::mousePress(test::TransparentPage(picker).TransparentImage(), Qt::LeftButton, {},
                              at);
            QTest::mouseRelease(test::TransparentPage(picker).TransparentImage(), Qt::LeftButton,
                                {}, at);
        });
    }

    bool viaPopupMenu = false;  // the pop-up menu's entry instead of the hover menu's button
    ScopedUserHome home;
    TempDir files;
    TempDir out;
    MessageRecorder messages;
    ScopedNotifier notifierScope{messages};
};

TEST_F(ImageSaveTest, JpegGetsTheDialogsQualityAndProgressionAndTheImagesMetadata) {
    const std::string source = RichJpeg("rich.jpg");
    Add({source});
    SaveImageAs(out.File("out"), QStringLiteral("Harbour"), kJpeg, [](TSaveDialogForm& d) {
        test::SaveDialogPage(d).tb_JPEG()->setValue(50);
        test::SaveDialogPage(d).cb_ProgressiveJPEG()->setChecked(true);
    });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const std::string saved = OutFile("Harbour.jpg");
    const std::string bytes = ReadFileBytes(saved);
    EXPECT_NE(bytes.find("\xFF\xC2"), std::string::npos) << "progressive frame";
    EXPECT_EQ(bytes.find("\xFF\xC0"), std::string::npos);
    EXPECT_EQ(CommandOutput(std::string(kIdentify) + " -format %Q '" + saved + "'"), "50");
    const std::string tags =
        "-Make -Model -DateTimeOriginal -GPSLatitude -GPSLongitude -GPSLongitudeRef "
        "-IPTC:Keywords -IPTC:City -XMP:Title";
    const std::string expected = ExifTool(source, tags);
    EXPECT_NE(expected.find("Evening tide"), std::string::npos) << expected;
    EXPECT_EQ(ExifTool(saved, tags), expected);

    // An image without EXIF (as Clear Exif leaves it) still gets an EXIF block.
    parts().Preview.ImageView1()->IOParams().ClearExifFields();
    parts().Preview.ImageView1()->IOParams().HasExif = false;
    SaveImageAs(out.File("out"), QStringLiteral("Cleared"), kJpeg);
    const std::string cleared = ReadFileBytes(OutFile("Cleared.jpg"));
    const std::vector<Segment> segments = SegmentsOf(Bytes(cleared));
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[1].marker, 0xE1) << "EXIF right after JFIF";
    EXPECT_EQ(segments[1].payload.substr(0, 6), std::string("Exif\0\0", 6));
    EXPECT_EQ(ExifTool(OutFile("Cleared.jpg"), "-Make -GPSLatitude"), "");
}

TEST_F(ImageSaveTest, PngCompressionReachesTheEncoderAndOnlyThePickedColourIsTransparent) {
    const QImage picture = PhotoWithWhite(300, 200);
    AddPng("photo.png", picture);

    SaveImageAs(out.File("out"), QStringLiteral("none"), kPng,
                [](TSaveDialogForm& d) { test::SaveDialogPage(d).tb_PNG()->setValue(0); });
    SaveImageAs(out.File("out"), QStringLiteral("best"), kPng,
                [](TSaveDialogForm& d) { test::SaveDialogPage(d).tb_PNG()->setValue(9); });
    const std::string none = ReadFileBytes(OutFile("none.png"));
    const std::string best = ReadFileBytes(OutFile("best.png"));
    EXPECT_EQ(PngFacts(none), std::make_pair(2, 0)) << "RGB, no alpha channel";
    EXPECT_EQ(PngFacts(best), std::make_pair(2, 3));
    EXPECT_GT(none.size(), 300u * 200u * 3u) << "stored, not deflated";
    EXPECT_LT(best.size() * 2, none.size());
    EXPECT_EQ(RgbBytes(QImage(Q(OutFile("best.png")))), RgbBytes(picture));

    // The picker shows the image 370 pixels high; its left fifth is white.
    const auto pick = PickAt(QPoint(20, 185));
    SaveImageAs(out.File("out"), QStringLiteral("clear"), kPng, [](TSaveDialogForm& d) {
        test::SaveDialogPage(d).cb_SaveTransparentPNG()->setChecked(true);
    });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(dialog().PickedColor(), (TRGB{255, 255, 255}));
    const QImage clear(Q(OutFile("clear.png")));
    EXPECT_EQ(PngFacts(ReadFileBytes(OutFile("clear.png"))).first, 6);
    ASSERT_EQ(clear.size(), picture.size());
    int transparent = 0, wrong = 0;
    for (int y = 0; y < clear.height(); ++y) {
        for (int x = 0; x < clear.width(); ++x) {
            const bool white = picture.pixel(x, y) == qRgb(255, 255, 255);
            const int alpha = qAlpha(clear.pixel(x, y));
            transparent += alpha == 0;
            wrong += white ? alpha != 0 : alpha != 255;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(transparent, 60 * 200 + 1) << "the block and the strewn pixels";
}

// The GIF is quantised to 256 colours, yet exactly the picked colour's pixels are transparent and
// the transparent palette entry is that colour.
TEST_F(ImageSaveTest, GifMarksThePickedColourTransparentAndCanBeInterlaced) {
    const QImage picture = PhotoWithWhite(300, 200);
    AddPng("photo.png", picture);
    const auto pick = PickAt(QPoint(20, 185));
    SaveImageAs(out.File("out"), QStringLiteral("clear"), kGif, [](TSaveDialogForm& d) {
        test::SaveDialogPage(d).cb_GIFTransparent()->setChecked(true);
        test::SaveDialogPage(d).cb_GIFInterlaced()->setChecked(true);
    });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const GifFacts facts = ReadGifFacts(ReadFileBytes(OutFile("clear.gif")));
    EXPECT_TRUE(facts.transparent);
    EXPECT_TRUE(facts.interlaced);
    EXPECT_EQ(facts.transparentEntry, qRgb(255, 255, 255));
    const QImage read(Q(OutFile("clear.gif")));
    ASSERT_EQ(read.size(), picture.size());
    int wrong = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            wrong +=
                (picture.pixel(x, y) == qRgb(255, 255, 255)) != (qAlpha(read.pixel(x, y)) == 0);
    EXPECT_EQ(wrong, 0);

    SaveImageAs(out.File("out"), QStringLiteral("plain"), kGif, [](TSaveDialogForm& d) {
        test::SaveDialogPage(d).cb_GIFTransparent()->setChecked(false);
        test::SaveDialogPage(d).cb_GIFInterlaced()->setChecked(false);
    });
    const GifFacts plain = ReadGifFacts(ReadFileBytes(OutFile("plain.gif")));
    EXPECT_FALSE(plain.transparent);
    EXPECT_FALSE(plain.interlaced);
}

// A GIF of a transparent picture: the picker shows the picture laid over white, and a click on
// its transparent part makes exactly that part transparent in the file.
TEST_F(ImageSaveTest, AGifOfATransparentPictureTakesThePickedColourOfWhatItShows) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 0));
    AddPng("clear.png", picture);
    const auto pick = PickAt(QPoint(5, 5));
    SaveImageAs(out.File("out"), QStringLiteral("clear"), kGif, [](TSaveDialogForm& d) {
        test::SaveDialogPage(d).cb_GIFTransparent()->setChecked(true);
    });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const GifFacts facts = ReadGifFacts(ReadFileBytes(OutFile("clear.gif")));
    EXPECT_TRUE(facts.transparent);
    EXPECT_EQ(facts.transparentEntry & 0xFFFFFF, 0xFFFFFFu) << "white, as the picker showed it";
    EXPECT_EQ(MagickPixel(OutFile("clear.gif"), 5, 5)[3], 0);
    EXPECT_EQ(MagickPixel(OutFile("clear.gif"), 30, 5), (std::array<int, 4>{0, 0, 0, 255}))
        << "the black half stays black";
}

TEST_F(ImageSaveTest, AnIconOfALargeImageIsScaledToFitKeepingItsShape) {
    AddPng("wide.png", PhotoWithWhite(1000, 600));
    const auto pick = PickAt(QPoint(20, 185));
    viaPopupMenu = true;
    SaveImageAs(out.File("out"), QStringLiteral("icon"), kIco,
                [](TSaveDialogForm& d) { test::SaveDialogPage(d).cb_Icon()->setChecked(true); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const std::string icon = OutFile("icon.ico");
    QImageReader reader(Q(icon), "ico");
    const QImage read = reader.read();
    EXPECT_EQ(read.size(), QSize(256, 154)) << reader.errorString().toStdString();
    EXPECT_TRUE(read.hasAlphaChannel());
    EXPECT_EQ(qAlpha(read.pixel(10, 77)), 0) << "the white block is transparent";
    EXPECT_EQ(qAlpha(read.pixel(200, 77)), 255);
    EXPECT_EQ(CommandOutput(std::string(kIdentify) + " -format '%wx%h' '" + icon + "' 2>&1"),
              "256x154");
}

TEST_F(ImageSaveTest, BitmapTargaTiffAndPaintbrushKeepEveryPixel) {
    const QImage picture = PhotoWithWhite(64, 48);
    AddPng("small.png", picture);
    const struct {
        int format;
        const char* file;
    } cases[] = {{kBmp, "p.bmp"}, {kTga, "p.tga"}, {kTiff, "p.tif"}, {kPcx, "p.pcx"}};
    for (const auto& c : cases) {
        SaveImageAs(out.File("out"), QStringLiteral("p"), c.format);
        ASSERT_TRUE(errors.errors.empty()) << c.file << ": " << errors.errors.front();
        EXPECT_EQ(MagickPixels(OutFile(c.file)), RgbBytes(picture)) << c.file;
    }
}

// A transparent picture keeps its alpha in the formats that hold it; the others show it laid
// over white, as a viewer shows it on a white page (the colours stored under transparent
// pixels are black here, which is what came out before).
TEST_F(ImageSaveTest, AlphaIsKeptWhereTheFormatHoldsItAndLaidOverWhiteElsewhere) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 0, 0));
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
        for (int x = 10; x < 20; ++x)
            picture.setPixelColor(x, y, QColor(255, 0, 0, 128));
    }
    AddPng("clear.png", picture);
    const struct {
        int format;
        const char* file;
        bool alpha;
        int tolerance;
    } rows[] = {{kPng, "a.png", true, 0},  {kIco, "a.ico", true, 0},  {kTiff, "a.tif", true, 0},
                {kTga, "a.tga", true, 0},  {kBmp, "a.bmp", false, 0}, {kJpeg, "a.jpg", false, 12},
                {kGif, "a.gif", false, 0}, {kPcx, "a.pcx", false, 0}};
    const auto near = [](const std::array<int, 4>& got, std::array<int, 4> want, int tolerance) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > tolerance)
                return false;
        return true;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        SaveImageAs(out.File("out"), QStringLiteral("a"), row.format);
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        const std::string path = OutFile(row.file);
        const std::array<int, 4> clear = MagickPixel(path, 2, 2);
        const std::array<int, 4> half = MagickPixel(path, 15, 10);
        const std::array<int, 4> blue = MagickPixel(path, 30, 10);
        if (row.alpha) {
            EXPECT_EQ(clear[3], 0) << "transparent stays transparent";
            EXPECT_TRUE(near(half, {255, 0, 0, 128}, 1)) << half[0] << " " << half[3];
        } else {
            EXPECT_TRUE(near(clear, {255, 255, 255, 255}, row.tolerance))
                << clear[0] << " " << clear[1] << " " << clear[2];
            // GIF's palette may pick a neighbouring colour for the blend.
            EXPECT_TRUE(near(half, {255, 127, 127, 255}, row.tolerance + 8))
                << half[0] << " " << half[1] << " " << half[2];
        }
        EXPECT_TRUE(near(blue, {0, 0, 255, 255}, row.tolerance)) << blue[2];
    }
}

// A picture of four coloured quarters (red, green / blue, yellow), whose turns and mirrors all
// look different.
TImageBitmap Quarters(int width, int height) {
    TImageBitmap b(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, low = y >= height / 2;
            b.SetPixel(x, y,
                       !low ? (right ? TRgba{0, 200, 0, 255} : TRgba{220, 0, 0, 255})
                            : (right ? TRgba{230, 230, 0, 255} : TRgba{0, 0, 220, 255}));
        }
    return b;
}

// The colours at the centres of the four quarters of a picture given as 8-bit RGB rows, each
// rounded to its strongest channels so that JPEG noise and resampling do not matter.
std::string QuarterColours(const std::string& rgb, int width, int height) {
    std::string out;
    for (const auto& [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const size_t at = (size_t(height * fy / 4) * width + width * fx / 4) * 3;
        if (at + 3 > rgb.size())
            return "short";
        for (int c = 0; c < 3; ++c)
            out += static_cast<uint8_t>(rgb[at + c]) > 128 ? '1' : '0';
        out += ' ';
    }
    return out;
}

std::string QuarterColours(const QImage& image) {
    return QuarterColours(RgbBytes(image), image.width(), image.height());
}

// As ImageMagick turns the file upright by its Orientation: its size and quarter colours.
std::pair<std::string, std::string> MagickUpright(const std::string& path) {
    const std::string size = CommandOutput(std::string(kConvert) + " '" + path +
                                           "[0]' -auto-orient -format %wx%h info: 2>/dev/null");
    const size_t x = size.find('x');
    if (x == std::string::npos)
        return {size, ""};
    const std::string rgb = CommandOutput(std::string(kConvert) + " '" + path +
                                          "[0]' -auto-orient -depth 8 rgb:- 2>/dev/null");
    return {size, QuarterColours(rgb, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)))};
}

std::string OrientationTag(const std::string& path) {
    return CommandOutput("exiftool -q -q -n -s3 -Orientation '" + path + "' 2>/dev/null");
}

// Every EXIF Orientation is turned upright where the picture is shown (strip, preview, the size
// in the status bar) and written (Save Image As in each format: upright pixels, Orientation 1
// where the format carries it), as ImageMagick's auto-orient turns the file; the stored bytes
// and the record keep the tag, and the preview's turn turns what is seen.
TEST_F(ImageSaveTest, PicturesStandUprightByTheirExifOrientation) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string source = files.File("o" + std::to_string(orientation) + ".jpg");
        const std::vector<uint8_t> jpeg = PlainJpeg(Quarters(64, 32));
        WriteFileBytes(source, std::string(jpeg.begin(), jpeg.end()));
        ASSERT_EQ(CommandOutput("exiftool -q -q -overwrite_original -n -Orientation=" +
                                std::to_string(orientation) + " '" + source + "' 2>&1"),
                  "");
        const std::string stored = ReadFileBytes(source);
        const auto [size, upright] = MagickUpright(source);
        ASSERT_EQ(upright.size(), 16u) << size;
        Add({source});
        const int index = store().Count() - 1;

        const QSize seen = store().ImageSize(index);
        EXPECT_EQ(std::to_string(seen.width()) + "x" + std::to_string(seen.height()), size);
        EXPECT_EQ(QuarterColours(store().FullImage(index)), upright);
        EXPECT_EQ(QuarterColours(store().Thumbnail(index)), upright);
        EXPECT_EQ(QuarterColours(parts().Preview.ImageView1()->Image()), upright);
        EXPECT_EQ(store().Params(index).Orientation, orientation);
        const QByteArray kept = store().Encoded(index);
        EXPECT_EQ(std::string(kept.constData(), kept.size()), stored) << "the stored bytes";

        for (const auto& [format, file] :
             {std::pair{kPng, "up.png"}, {kJpeg, "up.jpg"}, {kTiff, "up.tif"}, {kBmp, "up.bmp"}}) {
            SCOPED_TRACE(file);
            QFile::remove(Q(OutFile(file)));
            SaveImageAs(out.File("out"), QStringLiteral("up"), format);
            ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
            EXPECT_EQ(MagickUpright(OutFile(file)), std::make_pair(size, upright));
            const std::string tag = OrientationTag(OutFile(file));
            EXPECT_TRUE(tag.empty() || tag == "1\n") << tag;
        }
        // The JPEG keeps its EXIF block, now saying upright.
        EXPECT_EQ(OrientationTag(OutFile("up.jpg")), "1\n");
    }
    // A quarter turn of the preview turns the upright picture.
    parts().Run(Command::RotateRight);
    const QImage turned = parts().Preview.ImageView1()->Image();
    const QSize seen = store().ImageSize(store().Count() - 1);
    EXPECT_EQ(turned.size(), seen.transposed());
}

// A photo's EXIF thumbnail shows the picture as stored; once Save Image As writes the picture
// upright, the thumbnail it carries shows the upright picture too.
TEST_F(ImageSaveTest, TheThumbnailOfAPictureWrittenUprightIsUpright) {
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string source = files.File("t" + std::to_string(orientation) + ".jpg");
        const std::string thumbnail = files.File("t" + std::to_string(orientation) + "-small.jpg");
        WriteFileBytes(source, Text(PlainJpeg(Quarters(64, 32))));
        WriteFileBytes(thumbnail, Text(PlainJpeg(Quarters(32, 16))));
        ASSERT_EQ(CommandOutput("exiftool -q -q -overwrite_original -n -Orientation=" +
                                std::to_string(orientation) + " '-ThumbnailImage<=" + thumbnail +
                                "' '" + source + "' 2>&1"),
                  "");
        const auto [size, upright] = MagickUpright(source);
        Add({source});
        QFile::remove(Q(OutFile("up.jpg")));
        SaveImageAs(out.File("out"), QStringLiteral("up"), kJpeg);
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        EXPECT_EQ(OrientationTag(OutFile("up.jpg")), "1\n");
        const std::string written = CommandOutput("exiftool -q -q -b -ThumbnailImage '" +
                                                  OutFile("up.jpg") + "' 2>/dev/null");
        QImage shown;
        ASSERT_TRUE(shown.loadFromData(reinterpret_cast<const uchar*>(written.data()),
                                       static_cast<int>(written.size()), "JPG"));
        EXPECT_EQ(QuarterColours(shown), upright);
        EXPECT_EQ(OrientationSwapsSides(orientation), shown.height() > shown.width());
        EXPECT_EQ(CommandOutput("exiftool -q -q -s2 -validate -warning -error '" +
                                OutFile("up.jpg") + "'"),
                  "Validate: OK\n");
    }
}

// A TIFF carries the metadata of the record the dialog writes with: never that of an image saved
// as JPEG before it.
TEST_F(ImageSaveTest, AFileNeverCarriesTheMetadataOfAnImageSavedBeforeIt) {
    const std::string rich = RichJpeg("rich.jpg");
    Add({rich});
    SaveImageAs(out.File("out"), QStringLiteral("first"), kJpeg);
    AddPng("plain.png", PhotoWithWhite(40, 30));
    SaveImageAs(out.File("out"), QStringLiteral("second"), kTiff);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_NE(ExifTool(OutFile("first.jpg"), "-Make"), "");
    EXPECT_EQ(ExifTool(OutFile("second.tif"), "-Make -GPSLatitude -IPTC:Keywords -XMP:Title"), "");
}

// A write that fails shows its error and keeps the dialog open with every choice and both views;
// an existing file stays as it was.
TEST_F(ImageSaveTest, AFailedWriteKeepsTheDialogOpenWithItsChoices) {
    AddPng("photo.png", PhotoWithWhite(64, 48));
    QDir().mkdir(Q(OutFile("taken.bmp")));
    ASSERT_TRUE(Filled(5, 5, Qt::green).save(Q(OutFile("locked.bmp")), "BMP"));
    const std::string theirs = ReadFileBytes(OutFile("locked.bmp"));
    QFile::setPermissions(Q(OutFile("locked.bmp")), QFileDevice::ReadOwner);

    SaveImageAs(out.File("out"), QStringLiteral("taken"), kBmp, {}, [&](TSaveDialogForm& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(errors.errors.size(), 1u) << Lines(errors.errors);
        EXPECT_NE(errors.errors.at(0).find(OutFile("taken.bmp")), std::string::npos)
            << errors.errors[0];
        EXPECT_EQ(test::SaveDialogPage(d).Edit2()->text(), QStringLiteral("taken"));
        EXPECT_EQ(test::SaveDialogPage(d).ComboBox2()->currentIndex(), kBmp);
        EXPECT_FALSE(test::SaveDialogPage(d).SavingImage()->IsEmpty());
        EXPECT_EQ(test::SaveDialogPage(d).ExplorerTree1()->SelectedPath(), Q(out.File("out")));

        test::SaveDialogPage(d).Edit2KeyFilter()->SetText(QStringLiteral("locked"));
        QTest::mouseClick(test::SaveDialogPage(d).bt_SaveImage(), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(errors.errors.size(), 2u) << Lines(errors.errors);
        EXPECT_EQ(errors.errors.back(), "\"locked.bmp\" is read-only.");
        EXPECT_FALSE(test::SaveDialogPage(d).SavingImage()->IsEmpty());

        test::SaveDialogPage(d).Edit2KeyFilter()->SetText(QStringLiteral("free"));
        QTest::mouseClick(test::SaveDialogPage(d).bt_SaveImage(), Qt::LeftButton);
    });
    EXPECT_EQ(ReadFileBytes(OutFile("locked.bmp")), theirs);
    EXPECT_EQ(QImage(Q(OutFile("free.bmp"))).size(), QSize(64, 48));
    EXPECT_EQ(errors.errors.size(), 2u);
}

// With no folder chosen in the tree nothing is written anywhere: the dialog says so and stays.
TEST_F(ImageSaveTest, NoFolderChosenWritesNothing) {
    AddPng("photo.png", PhotoWithWhite(64, 48));
    test::SaveDialogPage(dialog()).ExplorerTree1()->setCurrentItem(nullptr);
    SaveImageAs(std::string(), QStringLiteral("nowhere"), kBmp, {}, [&](TSaveDialogForm& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(messages.messages, std::vector<std::string>{"Choose a folder first."});
        QTest::mouseClick(test::SaveDialogPage(d).bt_CancelSave(), Qt::LeftButton);
    });
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nowhere.bmp")));
    EXPECT_TRUE(errors.errors.empty());
}

// With the name box emptied nothing is written (it would be a file named only ".bmp"): the
// dialog says so and stays.
TEST_F(ImageSaveTest, NoNameWritesNothing) {
    AddPng("photo.png", PhotoWithWhite(64, 48));
    SaveImageAs(OutFile(""), QString(), kBmp, {}, [&](TSaveDialogForm& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(messages.messages, std::vector<std::string>{"Type a name first."});
        QTest::mouseClick(test::SaveDialogPage(d).bt_CancelSave(), Qt::LeftButton);
    });
    EXPECT_TRUE(FolderEntries(OutFile("")).empty());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ImageSaveTest, AnEmptyPreviewShowsNoDialog) {
    bool shown = false;
    DialogAnswer answer(dialog(), [&] {
        shown = true;
        test::SaveDialogPage(dialog()).bt_CancelSave()->click();
    });
    parts().Frame.bt_SaveImageAs()->click();
    QTest::qWait(20);
    EXPECT_FALSE(shown);
}

// Save All Images through the folder picker.
class SaveAllTest : public ImageSaveTest {
protected:
    TDirectoryDialogForm& picker() { return *program->DirectoryDialogForm; }

    // Runs the command; the picker is answered with a click on `folder` (none: as it opens) and
    // Ok, or with Cancel.
    void SaveAll(const std::string& folder, bool ok = true) {
        DialogAnswer answer(picker(), [&] {
            TDirectoryDialogForm& p = picker();
            const test::FolderPickerPage page(p);
            pickerOpenedAt = page.DirectTree()->SelectedPath();
            if (!folder.empty()) {
                EXPECT_TRUE(page.DirectTree()->BrowseTo(Q(folder)));
                QTest::mouseClick(
                    page.DirectTree()->viewport(), Qt::LeftButton, {},
                    page.DirectTree()->visualItemRect(page.DirectTree()->currentItem()).center());
            }
            QTest::mouseClick(ok ? page.bt_Ok() : page.bt_Cancel(), Qt::LeftButton);
        });
        if (viaPopupMenu)
            parts().Popup.Entry(Command::SaveAllImages)->trigger();
        else
            parts().Frame.bt_ExtractAllImages()->click();
    }

    void Name(int index, const QString& name) { store().SetName(index, name); }

    QString pickerOpenedAt;
};

// Save All keeps a JPEG's data and its Orientation as stored; a picture it encodes anew (here
// a TIFF with Orientation 6) is written upright and says Orientation 1.
TEST_F(SaveAllTest, AnImageEncodedAnewIsWrittenUpright) {
    const std::string jpeg = files.File("side.jpg");
    const std::vector<uint8_t> bytes = PlainJpeg(Quarters(64, 32));
    WriteFileBytes(jpeg, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(CommandOutput("exiftool -q -q -overwrite_original -n -Orientation=6 '" + jpeg + "'"),
              "");
    const std::string tiff = files.File("side.tif");
    ASSERT_EQ(
        CommandOutput(std::string(kConvert) + " '" + jpeg + "' -compress none '" + tiff + "' 2>&1"),
        "");
    ASSERT_EQ(OrientationTag(tiff), "6\n");
    Add({jpeg, tiff});
    Name(0, QStringLiteral("kept"));
    Name(1, QStringLiteral("anew"));
    SaveAll(out.File("out"));
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const auto upright = MagickUpright(jpeg);
    EXPECT_EQ(OrientationTag(OutFile("kept.jpg")), "6\n");
    EXPECT_EQ(MagickUpright(OutFile("kept.jpg")), upright);
    EXPECT_EQ(OrientationTag(OutFile("anew.jpg")), "1\n");
    EXPECT_EQ(MagickUpright(OutFile("anew.jpg")), upright);
}

TEST_F(SaveAllTest, NamesFromTheImagesNumberedWhereTakenAndTheFolderKept) {
    const std::string jpeg = RichJpeg("rich.jpg");
    Add({jpeg, PngFile("a.png", PhotoWithWhite(64, 48)), jpeg});
    Name(0, QStringLiteral("Beach"));
    Name(1, QStringLiteral("Beach"));
    Name(2, QString());
    const std::string folder = out.File("out");

    SaveAll(folder);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(parts().Held.SaveAllImagesFolder(), folder);
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"Beach.jpg", "Beach_1.jpg", "NotebookImage.jpg"}));
    EXPECT_FALSE(program->InfoForm->isVisible());
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).Label1()->text(),
              QStringLiteral("Save All Images"));
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Max(), 2);
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Position(), 2);

    // Again: the picker opens at the folder, Ok at once, and nothing there is replaced.
    WriteFileBytes(OutFile("Beach.jpg"), "theirs");
    SaveAll(std::string());
    EXPECT_EQ(pickerOpenedAt, Q(folder));
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"Beach.jpg", "Beach_1.jpg", "Beach_2.jpg", "Beach_3.jpg",
                                        "NotebookImage.jpg", "NotebookImage_1.jpg"}));
    EXPECT_EQ(ReadFileBytes(OutFile("Beach.jpg")), "theirs");
    EXPECT_TRUE(errors.errors.empty());
}

// The folder used last was moved away since: the picker opens at the nearest folder above it,
// where a new folder is made and the images are written.
TEST_F(SaveAllTest, AFolderMovedAwayStartsThePickerAtTheNearestOneAbove) {
    AddPng("photo.png", PhotoWithWhite(16, 12));
    Name(0, QStringLiteral("photo"));
    const std::string trips = out.File("out/Trips");
    ASSERT_TRUE(QDir().mkpath(Q(trips + "/2024")));
    SaveAll(trips + "/2024");
    ASSERT_EQ(parts().Held.SaveAllImagesFolder(), trips + "/2024");
    ASSERT_TRUE(QDir().rename(Q(trips + "/2024"), Q(out.File("out/Moved"))));

    DialogAnswer answer(picker(), [&] {
        const test::FolderPickerPage page(picker());
        pickerOpenedAt = page.DirectTree()->SelectedPath();
        QTest::mouseClick(page.bt_CreateFolder(), Qt::LeftButton);
        QTest::mouseClick(page.bt_Ok(), Qt::LeftButton);
    });
    parts().Frame.bt_ExtractAllImages()->click();
    EXPECT_EQ(pickerOpenedAt, Q(trips));
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(parts().Held.SaveAllImagesFolder(), trips + "/My New Folder");
    EXPECT_EQ(FolderEntries(trips + "/My New Folder"), std::vector<std::string>{"photo.jpg"});
}

// An image that came as a JPEG file keeps its compressed data and its metadata; the others are
// encoded at their record's quality.
TEST_F(SaveAllTest, JpegImagesAreCopiedWithoutReencoding) {
    const std::string jpeg = RichJpeg("rich.jpg");
    Add({jpeg, PngFile("p.png", PhotoWithWhite(64, 48))});
    Name(0, QStringLiteral("rich"));
    Name(1, QStringLiteral("p.png"));
    SaveAll(out.File("out"));
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();

    size_t sourceScan = 0, savedScan = 0;
    const std::string source = ReadFileBytes(jpeg);
    const std::string saved = ReadFileBytes(OutFile("rich.jpg"));
    SegmentsOf(Bytes(source), &sourceScan);
    SegmentsOf(Bytes(saved), &savedScan);
    EXPECT_EQ(saved.substr(savedScan), source.substr(sourceScan));
    const std::string tags = "-Make -GPSLatitude -IPTC:Keywords -XMP:Title";
    EXPECT_EQ(ExifTool(OutFile("rich.jpg"), tags), ExifTool(jpeg, tags));

    EXPECT_EQ(CommandOutput(std::string(kIdentify) + " -format '%m %wx%h %Q' '" + OutFile("p.jpg") +
                            "' 2>&1"),
              "JPEG 64x48 80");
}

// Image names cannot lead a file out of the chosen folder.
TEST_F(SaveAllTest, EveryFileLandsInsideTheChosenFolder) {
    const std::string png = PngFile("a.png", PhotoWithWhite(16, 12));
    Add({png, png, png, png, png, png, png, png});
    Name(0, QStringLiteral("../x"));
    Name(1, QStringLiteral("a/b"));
    Name(2, QString::fromStdString(std::string("c\0d", 3)));
    Name(3, QString(300, QLatin1Char('n')));
    Name(4, QStringLiteral("."));
    Name(5, QStringLiteral(".hidden"));
    Name(6, QStringLiteral("Mr. Smith"));
    Name(7, QStringLiteral("IMG_0001.JPG"));
    SaveAll(out.File("out"));
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"out"});
    const std::vector<std::string> written = FolderEntries(out.File("out"));
    EXPECT_EQ(written, (std::vector<std::string>{
                           "IMG_0001.jpg", "Mr. Smith.jpg", "NotebookImage.jpg", "_x.jpg",
                           "a_b.jpg", "c_d.jpg", "hidden.jpg", std::string(251, 'n') + ".jpg"}));
}

TEST_F(SaveAllTest, NothingHappensWithoutImagesOrWhenThePickerIsCancelled) {
    bool shown = false;
    {
        DialogAnswer answer(picker(), [&] {
            shown = true;
            test::FolderPickerPage(picker()).bt_Cancel()->click();
        });
        parts().Frame.bt_ExtractAllImages()->click();
        QTest::qWait(20);
    }
    EXPECT_FALSE(shown) << "no image, no picker";

    AddPng("a.png", PhotoWithWhite(16, 12));
    parts().Held.SetSaveAllImagesFolder(out.File("out"));
    viaPopupMenu = true;
    SaveAll(files.Path(), false);
    EXPECT_EQ(pickerOpenedAt, Q(out.File("out")));
    EXPECT_EQ(parts().Held.SaveAllImagesFolder(), out.File("out"));
    EXPECT_TRUE(FolderEntries(out.File("out")).empty());
    EXPECT_EQ(FolderEntries(files.Path()), std::vector<std::string>{"a.png"});
}

// A file made by someone else while an image is written keeps its name and its bytes: the image
// takes the next free name.
TEST_F(SaveAllTest, AFileThatAppearsMeanwhileIsNeverReplaced) {
    AddPng("a.png", PhotoWithWhite(16, 12));
    Name(0, QStringLiteral("Beach"));
    const std::string folder = out.File("out");
    NotebookContent content = NotebookContentOf(store());
    content.writeImageInto = [write = content.writeImageInto](int index, TByteSink& sink,
                                                              const std::string& name) {
        write(index, sink, name);
        WriteFileBytes(name, "made meanwhile");
    };
    const std::vector<std::string> written = SaveAllImagesTo(content, folder, program->InfoForm);
    EXPECT_EQ(written, std::vector<std::string>{OutFile("Beach_1.jpg")});
    EXPECT_EQ(ReadFileBytes(OutFile("Beach.jpg")), "made meanwhile");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"Beach.jpg", "Beach_1.jpg"}));
}

// A write that fails ends the command there: its error names the file, the files before it stay,
// no part of it is left, and the progress window goes.
TEST_F(SaveAllTest, AFailedWriteNamesItsFileAndKeepsTheFilesBeforeIt) {
    const std::string png = PngFile("a.png", PhotoWithWhite(16, 12));
    Add({png, png, png, png});
    for (int i = 0; i < 4; ++i)
        Name(i, QStringLiteral("Beach"));
    const std::string folder = out.File("out");
    bool progressShown = false;
    NotebookContent content = NotebookContentOf(store());
    content.writeImageInto = [&, write = content.writeImageInto](int index, TByteSink& sink,
                                                                 const std::string& name) {
        progressShown = program->InfoForm->isVisible();
        if (index == 2) {
            const std::string part = "partial";
            sink.Write(reinterpret_cast<const uint8_t*>(part.data()), part.size());
            throw Error("the disk is full");
        }
        write(index, sink, name);
    };
    RunGuarded([&] { SaveAllImagesTo(content, folder, program->InfoForm); });
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(program->InfoForm->isVisible());
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "Cannot save \"" + OutFile("Beach_2.jpg") + "\": the disk is full");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"Beach.jpg", "Beach_1.jpg"}));
    EXPECT_EQ(QImage(Q(OutFile("Beach_1.jpg"))).size(), QSize(16, 12));
}

// A large photo lying on its side is shown fitted from a stand-in decoded at the reduced scale
// the preview needs, upright; whatever writes, copies, turns for good or shows more than the
// stand-in holds gets the full picture, exactly the pixels a full decode of the file gives.
TEST_F(ImageSaveTest, ALargePhotoIsPreviewedFromAStandInAndUsedInFullWhereItsPixelsCount) {
    const std::string path = files.File("large.jpg");
    TImageParams made;
    made.HasExif = true;
    SaveImageFile(path, BitmapFromQImage(PhotoWithWhite(3200, 2400)), made);
    ASSERT_EQ(
        CommandOutput("exiftool -q -q -overwrite_original -Orientation#=6 '" + path + "' 2>&1"),
        "");
    const QByteArray bytes = QByteArray::fromStdString(ReadFileBytes(path));
    const QImage full = CodecDecodeFunction(TImageFormat::Jpeg, path)(bytes);
    ASSERT_EQ(full.size(), QSize(2400, 3200));
    Add({path});

    TImageView& view = *parts().Preview.ImageView1();
    const QSize box = view.FitBox();
    const int eighths = ReducedScaleEighths(2400, 3200, box.width(), box.height());
    ASSERT_LT(eighths, 8) << "the window is too large for a reduced preview";
    EXPECT_TRUE(view.HoldsStandIn());
    EXPECT_FALSE(store().HoldsFullImage(0)) << "the full pixels are decoded on demand";
    EXPECT_EQ(view.ShownImage(),
              CodecReducedDecodeFunction(TImageFormat::Jpeg, path)(bytes, eighths));
    EXPECT_EQ(view.ShownImage().size(), QSize(300 * eighths, 400 * eighths));
    // The user is told the picture's own size; the fitted zoom is that of the full picture.
    EXPECT_EQ(view.ImageSize(), QSize(2400, 3200));
    EXPECT_EQ(parts().Status.pn_ImageSize()->Caption(),
              QString::fromStdString(ImageSizeText(2400, 3200)));

    // Shown at its original size, the view holds the full picture, which the store then keeps
    // in place of the stand-in.
    parts().Preview.bt_FitImage()->click();
    parts().Run(Command::OriginalSize);
    EXPECT_FALSE(view.HoldsStandIn());
    EXPECT_EQ(RgbBytes(view.ShownImage()), RgbBytes(full));
    EXPECT_EQ(parts().Preview.ZoomLabel()->text(), QStringLiteral("Zoom: 100"));
    EXPECT_TRUE(store().HoldsFullImage(0));
    parts().Preview.bt_FitImage()->click();

    // Save Image As writes the full picture, pixel for pixel.
    SaveImageAs(out.File("out"), QStringLiteral("whole"), kPng);
    EXPECT_EQ(RgbBytes(QImage(Q(OutFile("whole.png")))), RgbBytes(full));
    // Copy puts the full picture on the clipboard.
    QGuiApplication::clipboard()->clear();
    parts().Run(Command::Copy);
    EXPECT_EQ(RgbBytes(QGuiApplication::clipboard()->image()), RgbBytes(full));
}

// Save Image As and Copy right after adding, while the preview holds its stand-in, decode the
// full picture for what they write; the preview keeps showing the stand-in.
TEST_F(ImageSaveTest, SaveAndCopyFromAStandInPreviewWriteTheFullPicture) {
    const std::string path = files.File("large.jpg");
    TImageParams made;
    SaveImageFile(path, BitmapFromQImage(PhotoWithWhite(3200, 2400)), made);
    const QImage full = CodecDecodeFunction(TImageFormat::Jpeg,
                                            path)(QByteArray::fromStdString(ReadFileBytes(path)));
    Add({path});
    ASSERT_TRUE(parts().Preview.ImageView1()->HoldsStandIn());

    QGuiApplication::clipboard()->clear();
    parts().Run(Command::Copy);
    EXPECT_EQ(RgbBytes(QGuiApplication::clipboard()->image()), RgbBytes(full));
    SaveImageAs(out.File("out"), QStringLiteral("whole"), kBmp);
    EXPECT_EQ(RgbBytes(QImage(Q(OutFile("whole.bmp")))), RgbBytes(full));
    EXPECT_EQ(MagickPixels(OutFile("whole.bmp")), RgbBytes(full)) << "as another reader sees it";
    EXPECT_TRUE(parts().Preview.ImageView1()->HoldsStandIn());
}

}  // namespace
}  // namespace kn::test
