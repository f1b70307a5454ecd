#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "codec/ImageCodec.h"
#include "metadata/ImageParams.h"
#include "platform/base/Error.h"
#include "platform/bitmap/TransparentColors.h"
#include "tests/codec/CodecFixtures.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::TempDir;

// The fixtures' picture, made by us: 12 x 8 in kBase with a 4 x 4 square of kSquare.
TImageBitmap BasePicture(TPixelFormat format = TPixelFormat::Rgb24) {
    TImageBitmap bitmap(12, 8, format);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            bitmap.SetPixel(x, y, x < 4 && y < 4 ? test::kSquare : test::kBase);
        }
    }
    return bitmap;
}

std::string RunCapture(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        out += buffer;
    }
    return out;
}

TEST(CodecSaveTest, EveryWritableFormatSavesAndReloads) {
    TempDir dir;
    const struct {
        const char* file;
        int tolerance;
    } rows[] = {{"out.bmp", 0}, {"out.png", 0}, {"out.gif", 0}, {"out.tga", 0},
                {"out.tif", 0}, {"out.pcx", 0}, {"out.ico", 0}, {"out.jpg", 12}};
    for (TPixelFormat format : {TPixelFormat::Rgb24, TPixelFormat::Rgba32}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.file) + (format == TPixelFormat::Rgba32 ? " rgba" : ""));
            const std::string path = dir.File(row.file);
            TImageParams params;
            ASSERT_NO_THROW(SaveImageFile(path, BasePicture(format), params));
            EXPECT_EQ(params.FileName, QString::fromStdString(path).toStdU16String());
            TImageParams loaded;
            TImageBitmap back;
            ASSERT_NO_THROW(back = LoadImageFile(path, loaded));
            ASSERT_EQ(back.Width(), 12);
            ASSERT_EQ(back.Height(), 8);
            EXPECT_TRUE(test::Near(back.PixelAt(1, 1), test::kSquare, row.tolerance));
            EXPECT_TRUE(test::Near(back.PixelAt(10, 6), test::kBase, row.tolerance));
        }
    }
    // Nothing but the saved files is left in the folder.
    EXPECT_EQ(test::FolderEntries(dir.Path()),
              (std::vector<std::string>{"out.bmp", "out.gif", "out.ico", "out.jpg", "out.pcx",
                                        "out.png", "out.tga", "out.tif"}));
}

TEST(CodecSaveTest, TransparencyIsKeptWhereTheFormatHoldsIt) {
    TempDir dir;
    TImageBitmap picture = BasePicture();
    SetTransparentColors(picture, TRgb{0xF0, 0xA0, 0x20}, TRgb{0xF0, 0xA0, 0x20}, 0);
    for (const char* file : {"t.png", "t.ico", "t.tif", "t.tga"}) {
        SCOPED_TRACE(file);
        TImageParams params;
        SaveImageFile(dir.File(file), picture, params);
        TImageParams loaded;
        const TImageBitmap back = LoadImageFile(dir.File(file), loaded);
        ASSERT_TRUE(back.HasAlpha());
        EXPECT_EQ(back.PixelAt(1, 1).a, 0);
        EXPECT_EQ(back.PixelAt(10, 6), test::kBase);
    }
    // A picture without alpha is saved without it.
    TImageParams params;
    SaveImageFile(dir.File("opaque.png"), BasePicture(), params);
    QImageReader reader(QString::fromStdString(dir.File("opaque.png")));
    EXPECT_FALSE(reader.read().hasAlphaChannel());
}

// The zlib level class of the first IDAT stream (0 fastest ... 3 maximum).
int PngCompressionClass(const std::string& png) {
    const size_t idat = png.find("IDAT");
    return idat == std::string::npos ? -1 : (static_cast<uint8_t>(png[idat + 5]) >> 6);
}

TEST(CodecSaveTest, PngTakesTheRecordsCompressionLevel) {
    TempDir dir;
    // zlib's level classes: 0-1 fastest, 2-5 fast, 6 default, 7-9 maximum.
    const struct {
        int level;
        int levelClass;
    } rows[] = {{0, 0}, {1, 0}, {3, 1}, {5, 1}, {6, 2}, {8, 3}, {9, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        TImageParams params;
        params.PngCompression = row.level;
        SaveImageFile(dir.File("c.png"), BasePicture(), params);
        EXPECT_EQ(PngCompressionClass(test::ReadFileBytes(dir.File("c.png"))), row.levelClass);
    }
}

// What a GIF's first picture says about transparency and interlace.
struct TGifFacts {
    bool transparent = false;
    TRgba transparentColour;
    bool interlaced = false;
};

TGifFacts ReadGifFacts(const std::string& gif) {
    TGifFacts facts;
    auto byte = [&](size_t at) { return at < gif.size() ? static_cast<uint8_t>(gif[at]) : 0; };
    size_t p = 13;
    std::string globalTable;
    if (byte(10) & 0x80) {
        const size_t size = 3u << ((byte(10) & 7) + 1);
        globalTable = gif.substr(p, size);
        p += size;
    }
    int transparentIndex = -1;
    while (p < gif.size()) {
        if (byte(p) == 0x21) {
            if (byte(p + 1) == 0xF9 && (byte(p + 3) & 1)) {
                transparentIndex = byte(p + 6);
            }
            p += 2;
            while (byte(p) != 0) {
                p += byte(p) + 1;
            }
            ++p;
        } else if (byte(p) == 0x2C) {
            const uint8_t packed = byte(p + 9);
            facts.interlaced = (packed & 0x40) != 0;
            std::string table = globalTable;
            if (packed & 0x80) {
                table = gif.substr(p + 10, 3u << ((packed & 7) + 1));
            }
            if (transparentIndex >= 0 && size_t(transparentIndex) * 3 + 2 < table.size()) {
                facts.transparent = true;
                facts.transparentColour =
                    TRgba{static_cast<uint8_t>(table[transparentIndex * 3]),
                          static_cast<uint8_t>(table[transparentIndex * 3 + 1]),
                          static_cast<uint8_t>(table[transparentIndex * 3 + 2]), 255};
            }
            break;
        } else {
            break;
        }
    }
    return facts;
}

TEST(CodecSaveTest, GifTakesTheRecordsTransparentColourAndInterlace) {
    TempDir dir;
    const std::string path = dir.File("g.gif");
    for (const bool transparent : {false, true}) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::to_string(transparent) + std::to_string(interlaced));
            TImageParams params;
            params.GifTransparent = transparent;
            params.GifTransparentColor = TRGB{0x20, 0xA0, 0xF0};  // blue, green, red
            params.GifInterlaced = interlaced;
            SaveImageFile(path, BasePicture(), params);
            const TGifFacts facts = ReadGifFacts(test::ReadFileBytes(path));
            EXPECT_EQ(facts.interlaced, interlaced);
            EXPECT_EQ(facts.transparent, transparent);
            if (transparent) {
                // The picked colour is marked, not changed.
                EXPECT_EQ(facts.transparentColour, test::kSquare);
            }
            TImageParams loaded;
            const TImageBitmap back = LoadImageFile(path, loaded);
            EXPECT_EQ(back.PixelAt(1, 1).a, transparent ? 0 : 255);
            EXPECT_EQ(back.PixelAt(10, 6), test::kBase);
        }
    }
}

TEST(CodecSaveTest, TgaTakesTheRecordsCompressionFlag) {
    TempDir dir;
    for (const bool compressed : {false, true}) {
        TImageParams params;
        params.TgaCompressed = compressed;
        SaveImageFile(dir.File("c.tga"), BasePicture(), params);
        const std::string bytes = test::ReadFileBytes(dir.File("c.tga"));
        EXPECT_EQ(bytes[2], compressed ? 10 : 2);  // run-length or plain true colour
    }
}

TEST(CodecSaveTest, IconsLargerThanTheFormatCanStateAreScaledToFit) {
    TempDir dir;
    TImageBitmap large(600, 300, TPixelFormat::Rgb24);
    TImageParams params;
    SaveImageFile(dir.File("large.ico"), large, params);
    TImageParams loaded;
    const TImageBitmap back = LoadImageFile(dir.File("large.ico"), loaded);
    EXPECT_EQ(back.Width(), 256);
    EXPECT_EQ(back.Height(), 128);
}

TEST(CodecSaveTest, TiffCarriesTheRecordsMetadataAsExiftoolReadsIt) {
    TempDir dir;
    const std::string path = dir.File("meta.tif");
    TImageParams params;
    params.IptcInfo.AddText(2, 5, "Harbour at dawn");
    params.IptcInfo.AddText(2, 25, "boats");
    params.XmpPacket =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator><rdf:Seq><rdf:li>Ana "
        "Kovac</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
    params.SetDpiX(200);
    params.SetDpiY(100);
    SaveImageFile(path, BasePicture(), params);

    const std::string tags = RunCapture(
        "exiftool -s -s -s -f -IPTC:ObjectName -IPTC:Keywords "
        "-XMP-dc:Creator -XResolution -YResolution -ImageWidth "
        "-Compression '" +
        path + "'");
    EXPECT_EQ(tags, "Harbour at dawn\nboats\nAna Kovac\n200\n100\n12\nUncompressed\n");

    // Our own reader finds them again too.
    TImageParams loaded;
    LoadImageFile(path, loaded);
    ASSERT_GE(loaded.IptcInfo.FindItem(2, 5), 0);
    EXPECT_EQ(loaded.IptcInfo.TextOf(loaded.IptcInfo.FindItem(2, 5)), "Harbour at dawn");
    EXPECT_EQ(loaded.XmpPacket, params.XmpPacket);
    EXPECT_EQ(loaded.DpiX, 200);
    EXPECT_EQ(loaded.DpiY, 100);
}

TEST(CodecSaveTest, TiffCarriesTheRecordsExifDirectories) {
    TempDir dir;
    const std::string path = dir.File("exif.tif");
    TImageParams params;
    params.HasExif = true;
    params.Make = "Kelvo";
    params.DateTimeOriginal = "2026:12:12 10:00:00";
    params.SetFNumber(5.6);
    params.GPSVersionID = "2.2.0.0";
    params.GPSLatitudeRef = "N";
    params.GPSLatitude = {45, 30, 0};
    params.SetXResolution(240);
    params.SetYResolution(240);
    params.ResolutionUnit = 2;
    SaveImageFile(path, BasePicture(), params);
    EXPECT_EQ(RunCapture("exiftool -s -s -s -f -n -EXIF:Make -EXIF:DateTimeOriginal -EXIF:FNumber "
                         "-GPSLatitude -XResolution -ImageWidth '" +
                         path + "'"),
              "Kelvo\n2026:12:12 10:00:00\n5.6\n45.5\n240\n12\n");
    TImageParams loaded;
    const TImageBitmap back = LoadImageFile(path, loaded);
    EXPECT_EQ(back.PixelAt(1, 1), test::kSquare);
    EXPECT_TRUE(loaded.HasExif);
    EXPECT_EQ(loaded.Make, "Kelvo");
    EXPECT_DOUBLE_EQ(loaded.FNumber, 5.6);
    EXPECT_EQ(loaded.DpiX, 240);
}

TEST(CodecSaveTest, ATiffLargerThanOneStripIsWholeInEveryStrip) {
    TempDir dir;
    TImageBitmap picture(300, 250, TPixelFormat::Rgb24);
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 300; ++x) {
            picture.SetPixel(x, y, TRgba{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
        }
    }
    TImageParams params;
    SaveImageFile(dir.File("strips.tif"), picture, params);
    TImageParams loaded;
    EXPECT_EQ(LoadImageFile(dir.File("strips.tif"), loaded), picture);
    EXPECT_NE(
        RunCapture("identify-im6.q16 '" + dir.File("strips.tif") + "' 2>&1").find("TIFF 300x250"),
        std::string::npos);
}

TEST(CodecSaveTest, JpegTakesTheRecordsQualityAndProgressive) {
    TempDir dir;
    const std::string path = dir.File("q.jpg");
    const struct {
        int quality;
        bool progressive;
    } rows[] = {{50, true}, {90, false}, {96, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.quality);
        TImageParams params;
        params.JpegQuality = row.quality;
        params.JpegProgressive = row.progressive;
        SaveImageFile(path, BasePicture(), params);
        const std::string jpeg = test::ReadFileBytes(path);
        EXPECT_EQ(jpeg.find("\xFF\xC2") != std::string::npos, row.progressive);
        EXPECT_EQ(jpeg.find("\xFF\xC0") != std::string::npos, !row.progressive);
        EXPECT_EQ(RunCapture("identify-im6.q16 -format %Q '" + path + "'"),
                  std::to_string(row.quality));
        TImageParams loaded;
        const TImageBitmap back = LoadImageFile(path, loaded);
        EXPECT_EQ(back.Width(), 12);
        EXPECT_EQ(loaded.FileType, static_cast<int32_t>(TImageFormat::Jpeg));
    }
}

TEST(CodecSaveTest, JpegCarriesTheRecordsMetadata) {
    TempDir dir;
    const std::string path = dir.File("meta.jpg");
    TImageParams params;
    params.HasExif = true;
    params.Make = "Kelvo";
    params.Model = "Notebook One";
    params.IptcInfo.AddText(2, 5, "Harbour at dawn");
    params.XmpPacket =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator><rdf:Seq><rdf:li>Ana "
        "Kovac</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
    SaveImageFile(path, BasePicture(), params);
    EXPECT_EQ(RunCapture("exiftool -s -s -s -f -EXIF:Make -EXIF:Model -IPTC:ObjectName "
                         "-XMP-dc:Creator '" +
                         path + "'"),
              "Kelvo\nNotebook One\nHarbour at dawn\nAna Kovac\n");
    TImageParams loaded;
    LoadImageFile(path, loaded);
    EXPECT_TRUE(loaded.HasExif);
    EXPECT_EQ(loaded.Make, "Kelvo");
    EXPECT_EQ(loaded.XmpPacket, params.XmpPacket);
}

TEST(CodecSaveTest, AJpegWithAnOversizedSegmentFailsBeforeTheTargetIsTouched) {
    TempDir dir;
    const std::string target = dir.File("keep.jpg");
    test::WriteFileBytes(target, "the old file's bytes");
    TImageParams params;
    // No JPEG segment holds this much.
    params.XmpPacket = "<x:xmpmeta>" + std::string(70000, ' ') + "</x:xmpmeta>";
    EXPECT_THROW(SaveImageFile(target, BasePicture(), params), Error);
    EXPECT_EQ(test::ReadFileBytes(target), "the old file's bytes");
    EXPECT_EQ(test::FolderEntries(dir.Path()), (std::vector<std::string>{"keep.jpg"}));
}

// A device that takes no byte.
class TFailingDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        setErrorString("the disk is full");
        return -1;
    }
};

TEST(CodecSaveTest, AFailedSaveKeepsTheOldFileByteForByte) {
    TempDir dir;
    const std::string old = "the old file's bytes";
    const std::string target = dir.File("keep.png");
    test::WriteFileBytes(target, old);

    // An encoder that refuses: an empty picture, a format that is only read.
    TImageParams params;
    EXPECT_THROW(SaveImageFile(target, TImageBitmap(), params), Error);
    const std::string psd = dir.File("keep.psd");
    test::WriteFileBytes(psd, old);
    EXPECT_THROW(SaveImageFile(psd, BasePicture(), params), Error);
    EXPECT_EQ(test::ReadFileBytes(target), old);
    EXPECT_EQ(test::ReadFileBytes(psd), old);

    // A folder where the file should go, and a path through a file.
    const std::string folder = dir.File("folder.bmp");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_THROW(SaveImageFile(folder, BasePicture(), params), Error);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_THROW(SaveImageFile(target + "/inside.bmp", BasePicture(), params), Error);
    EXPECT_EQ(test::ReadFileBytes(target), old);
    EXPECT_EQ(test::FolderEntries(dir.Path()),
              (std::vector<std::string>{"folder.bmp", "keep.png", "keep.psd"}));

    // The disk refuses the bytes part way through the file: writes beyond a file-size limit
    // fail (root is bound by it too).
    {
        const std::string photo = dir.File("photo.bmp");
        test::WriteFileBytes(photo, old);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        TImageBitmap large(300, 200, TPixelFormat::Rgb24);
        EXPECT_THROW(SaveImageFile(photo, large, params), Error);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
        EXPECT_EQ(test::ReadFileBytes(photo), old);
        EXPECT_EQ(test::FolderEntries(dir.Path()),
                  (std::vector<std::string>{"folder.bmp", "keep.png", "keep.psd", "photo.bmp"}));
    }

    // A stream that fails is reported, never taken for success.
    TFailingDevice device;
    device.open(QIODevice::WriteOnly);
    try {
        SaveImageStream(device, TImageFormat::Png, BasePicture(), params, "stream.png");
        ADD_FAILURE() << "saved";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("the disk is full"), std::string::npos);
    }
}

TEST(CodecSaveTest, StreamsCarryTheSameBytesAsFiles) {
    TempDir dir;
    TImageParams params;
    SaveImageFile(dir.File("f.tga"), BasePicture(), params);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    SaveImageStream(buffer, TImageFormat::Tga, BasePicture(), params, "s.tga");
    EXPECT_EQ(data.toStdString(), test::ReadFileBytes(dir.File("f.tga")));
}

}  // namespace
}  // namespace kn
