/*
 * Tests of the image loading functions. Each test makes its fixtures in a TempDir, either by
 * running the ImageMagick converter or by writing bytes directly, then loads them through
 * LoadImageFile, LoadImageBytes, LoadImageStream, LoadAllImagesFile or DecodeWithQt. The tests
 * check the bitmap's size and sampled pixels, the fields filled into TImageParams, and the wording
 * of the kn::Error raised for files that cannot be loaded. Most colour checks sample point (1, 1),
 * inside the top-left 4 x 4 square, and point (10, 6), outside it.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <QBuffer>
#include <QFile>
#include <array>
#include <cstring>

#include "codec/ImageCodec.h"
#include "codec/QtCodec.h"
#include "metadata/ImageParams.h"
#include "platform/base/Error.h"
#include "tests/codec/CodecFixtures.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Near;
using test::TempDir;

struct TPixelCheck {
    int x;
    int y;
    TRgba colour;
};

// One fixture of the table test. tolerance is the per-channel difference Near allows: 0 for
// lossless formats, 6 for the JPEG 2000 rows and 12 for JPEG data.
struct TLoadRow {
    const char* file;          // the fixture's name, its extension choosing our codec
    const char* outputPrefix;  // the converter's format prefix ("BMP3:"), or ""
    std::vector<std::string> options;
    bool grey;  // drawn black on white instead of the two colours
    int width;
    int height;
    int tolerance;
    bool alpha;  // the picture is half transparent, so it comes with an alpha channel
};

constexpr TRgba kBlack{0, 0, 0, 255};
constexpr TRgba kWhite{255, 255, 255, 255};

std::vector<std::string> GreyPicture() {
    return {"-size", "12x8", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 3,3"};
}

// The options come after the picture-drawing arguments and before the output, which the converter
// takes last. The prefix sets the written format whatever the extension is, so "headered.dib" gets
// BMP3 data while our loader chooses its codec from ".dib".
std::string MakeFixture(const TempDir& dir, const TLoadRow& row) {
    std::vector<std::string> args = row.grey ? GreyPicture() : test::BasePicture();
    args.insert(args.end(), row.options.begin(), row.options.end());
    const std::string path = dir.File(row.file);
    args.push_back(std::string(row.outputPrefix) + path);
    test::Convert(args);
    return path;
}

// Sets every alpha value to 50%, which the table test expects to read back as 128 plus or minus 1.
const std::vector<std::string> kHalfTransparent = {"-alpha",    "set", "-channel", "A",
                                                   "-evaluate", "set", "50%",      "+channel"};

// Without chroma subsampling, so the small square keeps its colour.
const std::vector<std::string> kFineJpeg = {"-quality", "100", "-sampling-factor", "1x1"};

// One small file per format and kind, as other programs write them.
const std::vector<TLoadRow> kLoadRows = {
    {"bmp24.bmp", "BMP3:", {"-type", "TrueColor"}, false, 12, 8, 0, false},
    {"bmp8.bmp", "BMP3:", {"-type", "Palette"}, false, 12, 8, 0, false},
    {"bmp32.bmp", "BMP:", kHalfTransparent, false, 12, 8, 0, true},
    {"opaque32.bmp", "BMP:", {"-alpha", "set"}, false, 12, 8, 0, false},
    {"headered.dib", "BMP3:", {"-type", "TrueColor"}, false, 12, 8, 0, false},
    {"rle8.bmp", "BMP3:", {"-type", "Palette", "-compress", "RLE"}, false, 12, 8, 0, false},
    {"mono.bmp", "BMP3:", {"-monochrome"}, true, 12, 8, 0, false},
    {"rgb.png", "PNG24:", {}, false, 12, 8, 0, false},
    {"palette.png", "PNG8:", {}, false, 12, 8, 0, false},
    {"rgba.png", "PNG32:", kHalfTransparent, false, 12, 8, 0, true},
    {"opaque.png", "PNG32:", {}, false, 12, 8, 0, false},
    {"grey.png", "PNG:", {"-type", "Grayscale"}, true, 12, 8, 0, false},
    {"deep.png", "PNG48:", {}, false, 12, 8, 0, false},
    {"interlaced.png", "PNG24:", {"-interlace", "PNG"}, false, 12, 8, 0, false},
    {"interlaced.gif", "GIF:", {"-interlace", "GIF"}, false, 12, 8, 0, false},
    {"one.gif", "GIF:", {}, false, 12, 8, 0, false},
    {"one.ico", "ICO:", {}, false, 12, 8, 0, false},
    // Qt hands icons out premultiplied: straightening them back is off by one.
    {"alpha.ico", "ICO:", kHalfTransparent, false, 12, 8, 1, true},
    {"plain.tif", "TIFF:", {"-compress", "None"}, false, 12, 8, 0, false},
    {"lzw.tif", "TIFF:", {"-compress", "LZW"}, false, 12, 8, 0, false},
    {"zip.tiff", "TIFF:", {"-compress", "Zip"}, false, 12, 8, 0, false},
    {"grey.tif", "TIFF:", {"-type", "Grayscale"}, true, 12, 8, 0, false},
    {"deep.tif", "TIFF:", {"-depth", "16"}, false, 12, 8, 0, false},
    {"mono.tif", "TIFF:", {"-monochrome", "-compress", "Group4"}, true, 12, 8, 0, false},
    {"jpeg.tif", "TIFF:", {"-compress", "JPEG", "-quality", "100"}, false, 12, 8, 12, false},
    {"rgb.pcx", "PCX:", {"-type", "TrueColor"}, false, 12, 8, 0, false},
    {"palette.pcx", "PCX:", {"-type", "Palette"}, false, 12, 8, 0, false},
    {"mono.pcx", "PCX:", {"-monochrome"}, true, 12, 8, 0, false},
    {"plain.tga", "TGA:", {"-compress", "None"}, false, 12, 8, 0, false},
    {"rle.tga", "TGA:", {"-compress", "RLE"}, false, 12, 8, 0, false},
    {"colormapped.tga", "TGA:", {"-type", "Palette", "-compress", "None"}, false, 12, 8, 0, false},
    {"grey.tga", "TGA:", {"-type", "Grayscale"}, true, 12, 8, 0, false},
    {"alpha.tga", "TGA:", kHalfTransparent, false, 12, 8, 0, true},
    {"opaque.tga", "TGA:", {"-alpha", "set"}, false, 12, 8, 0, false},
    {"alpha.tif", "TIFF:", kHalfTransparent, false, 12, 8, 0, true},
    {"box.jp2", "JP2:", {"-quality", "100"}, false, 12, 8, 6, false},
    {"stream.j2k", "J2K:", {"-quality", "100"}, false, 12, 8, 6, false},
    {"flat.psd", "PSD:", {}, false, 12, 8, 0, false},
    {"photo.jpg", "JPG:", kFineJpeg, false, 12, 8, 12, false},
    {"photo.jpeg", "JPG:", kFineJpeg, false, 12, 8, 12, false},
    {"photo.jpe", "JPG:", kFineJpeg, false, 12, 8, 12, false},
    {"photo.jif", "JPG:", kFineJpeg, false, 12, 8, 12, false},
    {"photo.jfif", "JPG:", kFineJpeg, false, 12, 8, 12, false},
    {"grey.jpg", "JPG:", {"-type", "Grayscale", "-quality", "100"}, true, 12, 8, 12, false},
};

// Each row writes its own file into the same folder, so one failing row shows up by its name in
// the trace and the other rows still run.
TEST(CodecLoadTest, EveryFormatAndKindLoadsWithItsSizeAndPixels) {
    TempDir dir;
    for (const TLoadRow& row : kLoadRows) {
        SCOPED_TRACE(row.file);
        const std::string path = MakeFixture(dir, row);
        TImageParams params;
        TImageBitmap bitmap;
        ASSERT_NO_THROW(bitmap = LoadImageFile(path, params));
        ASSERT_EQ(bitmap.Width(), row.width);
        ASSERT_EQ(bitmap.Height(), row.height);
        EXPECT_EQ(bitmap.HasAlpha(), row.alpha);
        TRgba inSquare = row.grey ? kBlack : test::kSquare;
        TRgba outside = row.grey ? kWhite : test::kBase;
        // The expected alpha is copied from the loaded pixel so that Near compares only the colour
        // channels. The alpha value is then checked on its own against 128.
        if (row.alpha) {
            // Half of 255, rounded either way by the writer.
            inSquare.a = outside.a = bitmap.PixelAt(1, 1).a;
            EXPECT_NEAR(bitmap.PixelAt(1, 1).a, 128, 1);
        }
        EXPECT_TRUE(Near(bitmap.PixelAt(1, 1), inSquare, row.tolerance))
            << int(bitmap.PixelAt(1, 1).r) << " " << int(bitmap.PixelAt(1, 1).g) << " "
            << int(bitmap.PixelAt(1, 1).b) << " " << int(bitmap.PixelAt(1, 1).a);
        EXPECT_TRUE(Near(bitmap.PixelAt(10, 6), outside, row.tolerance));
        EXPECT_EQ(params.Width, row.width);
        EXPECT_EQ(params.Height, row.height);
        // The record must name the format that the path's extension selects, not a format read
        // from the file's bytes.
        EXPECT_EQ(params.FileType, static_cast<int32_t>(ImageFormatOfPath(path)));
        EXPECT_EQ(params.FileName, QString::fromStdString(path).toStdU16String());
        EXPECT_GT(params.DpiX, 0);
    }
}

// The converter writes the composite first and the two small solid pictures as layers. Only the
// composite should come back: its pixels match the base picture, and LoadAllImagesFile returns one
// image.
TEST(CodecLoadTest, PsdGivesItsCompositeNotALayer) {
    TempDir dir;
    const std::string path = dir.File("layers.psd");
    // The first picture becomes the composite, the others layers.
    std::vector<std::string> args = test::BasePicture();
    for (const char* arg :
         {"(", "-size", "4x4", "xc:#00FF00", ")", "(", "-size", "5x3", "xc:#FF00FF", ")"}) {
        args.push_back(arg);
    }
    args.push_back("PSD:" + path);
    test::Convert(args);
    TImageParams params;
    const TImageBitmap bitmap = LoadImageFile(path, params);
    ASSERT_EQ(bitmap.Width(), 12);
    ASSERT_EQ(bitmap.Height(), 8);
    EXPECT_EQ(bitmap.PixelAt(1, 1), test::kSquare);
    EXPECT_EQ(bitmap.PixelAt(10, 6), test::kBase);
    EXPECT_EQ(LoadAllImagesFile(path).size(), 1u);
}

// Both metafiles are 40 x 30 units with the left half red. Column 8 lies in the red half, column
// 32 in the white half, and row 15 is the middle. The size may be off by 1 and colours by 8 to
// allow for how the edges are rendered.
TEST(CodecLoadTest, MetafilesRenderAtTheirStatedSize) {
    TempDir dir;
    const std::string emf = dir.File("half.emf");
    const std::string wmf = dir.File("half.wmf");
    test::MakeEmf(emf, 40, 30);
    test::MakeWmf(wmf, 40, 30);
    for (const std::string& path : {emf, wmf}) {
        SCOPED_TRACE(path);
        TImageParams params;
        TImageBitmap bitmap;
        ASSERT_NO_THROW(bitmap = LoadImageFile(path, params));
        EXPECT_NEAR(bitmap.Width(), 40, 1);
        EXPECT_NEAR(bitmap.Height(), 30, 1);
        EXPECT_TRUE(Near(bitmap.PixelAt(8, 15), TRgba{255, 0, 0, 255}, 8));
        EXPECT_TRUE(Near(bitmap.PixelAt(32, 15), kWhite, 8));
    }
}

// The EMF converter once crashed the program on damaged records; it now runs apart from it. Each
// damaged copy either loads or raises our error, and the test process survives them all.
TEST(CodecLoadTest, DamagedMetafilesAreRefusedWithoutHarm) {
    TempDir dir;
    test::MakeEmf(dir.File("m.emf"), 40, 30);
    test::MakeWmf(dir.File("m.wmf"), 40, 30);
    // A fixed seed for the xorshift generator, so every run damages the same bytes in the same
    // way.
    uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (const char* file : {"m.emf", "m.wmf"}) {
        const std::string original = test::ReadFileBytes(dir.File(file));
        int refused = 0;
        for (int i = 0; i < 150; ++i) {
            std::string damaged = original;
            // Every third copy (i = 0, 3, 6, ...) is cut to a random length below its full size,
            // which may be zero bytes. Each other copy has 1 + i % 6 random bytes overwritten, so
            // 2, 3, 5 or 6 bytes, because i % 6 is 1, 2, 4 or 5 when i is not a multiple of 3.
            if (i % 3 == 0) {
                damaged.resize(next() % damaged.size());
            } else {
                for (int k = 0; k < 1 + i % 6; ++k) {
                    damaged[next() % damaged.size()] = static_cast<char>(next());
                }
            }
            const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(damaged.data()),
                                                 damaged.size());
            TImageParams params;
            try {
                // Only kn::Error is caught, so any other exception escapes and fails the test. A
                // copy that still loads is not checked further.
                LoadImageBytes(bytes, ImageFormatOfPath(file), file, params);
            } catch (const Error&) {
                ++refused;
            }
        }
        // At least one of the 150 copies must be refused, so the damage has to be detected and not
        // just ignored.
        EXPECT_GT(refused, 0) << file;
    }
}

// The PNG is written with 150 x 75 pixels per inch. The BMP3 file is written with no density
// option, and its load must fall back to kDefaultDpi.
TEST(CodecLoadTest, ResolutionComesFromTheFileOrTheDefault) {
    TempDir dir;
    const std::string stated = dir.File("stated.png");
    std::vector<std::string> args = test::BasePicture();
    for (const char* arg : {"-units", "PixelsPerInch", "-density", "150x75"}) {
        args.push_back(arg);
    }
    args.push_back("PNG24:" + stated);
    test::Convert(args);
    const std::string unstated = dir.File("unstated.bmp");
    args = test::BasePicture();
    args.push_back("BMP3:" + unstated);
    test::Convert(args);

    // The same record is used for both loads, so the second load must overwrite the DpiX and DpiY
    // values left by the first.
    TImageParams params;
    LoadImageFile(stated, params);
    EXPECT_EQ(params.DpiX, 150);
    EXPECT_EQ(params.DpiY, 75);
    EXPECT_DOUBLE_EQ(params.XResolution, 150.0);
    LoadImageFile(unstated, params);
    EXPECT_EQ(params.DpiX, kDefaultDpi);
    EXPECT_EQ(params.DpiY, kDefaultDpi);
}

// The GIF frames are red, green and blue, in that order, with a delay of 20 each. The icon holds
// three square sizes, and the TIFF holds two pages.
TEST(CodecLoadTest, MultiImageFilesGiveEveryImage) {
    TempDir dir;
    const std::string gif = dir.File("three.gif");
    test::Convert({"-size", "6x4", "xc:#FF0000", "xc:#00FF00", "xc:#0000FF", "-set", "delay", "20",
                   "GIF:" + gif});
    const std::string ico = dir.File("sizes.ico");
    test::Convert({"-size", "32x32", "xc:#FF0000", "-size", "16x16", "xc:#00FF00", "-size", "8x8",
                   "xc:#0000FF", "ICO:" + ico});

    const std::vector<TLoadedImage> frames = LoadAllImagesFile(gif);
    ASSERT_EQ(frames.size(), 3u);
    const TRgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].Bitmap.Width(), 6);
        EXPECT_EQ(frames[i].Bitmap.PixelAt(2, 2).r, colours[i].r);
        EXPECT_EQ(frames[i].Bitmap.PixelAt(2, 2).g, colours[i].g);
        EXPECT_EQ(frames[i].Bitmap.PixelAt(2, 2).b, colours[i].b);
        EXPECT_EQ(frames[i].Params->ImageIndex, i);
        EXPECT_EQ(frames[i].Params->ImageCount, 3);
        EXPECT_EQ(frames[i].Params->GifDelayTime, 20);
    }

    const std::vector<TLoadedImage> sizes = LoadAllImagesFile(ico);
    ASSERT_EQ(sizes.size(), 3u);
    std::vector<int> widths;
    for (const TLoadedImage& size : sizes) {
        widths.push_back(size.Bitmap.Width());
        EXPECT_EQ(size.Bitmap.Width(), size.Bitmap.Height());
    }
    // The widths are sorted, so the test does not depend on the order in which the icon's sizes
    // come back.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{8, 16, 32}));

    const std::string tiff = dir.File("pages.tif");
    test::Convert({"-size", "6x4", "xc:#FF0000", "xc:#0000FF", "TIFF:" + tiff});
    const std::vector<TLoadedImage> pages = LoadAllImagesFile(tiff);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Bitmap.PixelAt(0, 0), (TRgba{255, 0, 0, 255}));
    EXPECT_EQ(pages[1].Bitmap.PixelAt(0, 0), (TRgba{0, 0, 255, 255}));
    EXPECT_EQ(pages[1].Params->ImageIndex, 1);

    // One picture by the record's load index.
    TImageParams params;
    // The load index picks one picture from the file, counting from 0: index 2 is the third frame,
    // the blue one. Index 3 is past the three frames and must raise an error.
    params.SetLoadIndex(2);
    const TImageBitmap third = LoadImageFile(gif, params);
    EXPECT_EQ(third.PixelAt(1, 1).b, 255);
    EXPECT_EQ(params.ImageIndex, 2);
    params.SetLoadIndex(3);
    EXPECT_THROW(LoadImageFile(gif, params), Error);
}

// Many frames may not add up to more than one huge picture could be.
TEST(CodecLoadTest, AllTheFramesOfAFileStayWithinThePixelCap) {
    // Three frames of 6 x 4 = 24 pixels each make 72 pixels in all. A cap of exactly 72 passes; a
    // cap of 71 must be refused with "too large".
    TempDir dir;
    const std::string gif = dir.File("three.gif");
    test::Convert({"-size", "6x4", "xc:#FF0000", "xc:#00FF00", "xc:#0000FF", "GIF:" + gif});
    const std::string bytes = test::ReadFileBytes(gif);
    const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    TDecodeRequest request;
    request.All = true;
    request.MaxTotalPixels = 3 * 24;
    EXPECT_EQ(DecodeWithQt(span, TImageFormat::Gif, "three.gif", request).Images.size(), 3u);
    request.MaxTotalPixels = 3 * 24 - 1;
    try {
        DecodeWithQt(span, TImageFormat::Gif, "three.gif", request);
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}

// A stream carries no path, so the caller gives the format and the name, and FileName comes from
// that name argument.
TEST(CodecLoadTest, StreamsNameTheirFormatAndAreNeverSniffed) {
    TempDir dir;
    const std::string tga = dir.File("plain.tga");
    std::vector<std::string> args = test::BasePicture();
    args.push_back("TGA:" + tga);
    test::Convert(args);
    QFile file(QString::fromStdString(tga));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TImageParams params;
    const TImageBitmap bitmap = LoadImageStream(file, TImageFormat::Tga, "plain.tga", params);
    EXPECT_EQ(bitmap.PixelAt(1, 1), test::kSquare);
    EXPECT_EQ(params.FileName, u"plain.tga");

    // The same bytes under an icon's extension are not a TGA picture.
    const std::string misnamed = dir.File("misnamed.ico");
    test::WriteFileBytes(misnamed, test::ReadFileBytes(tga));
    EXPECT_THROW(LoadImageFile(misnamed, params), Error);
}

// The first two thirds of the file are kept. The reported size stays 64 x 256, and a pixel near
// the top, decoded before the cut, keeps the base colour within 4.
TEST(CodecLoadTest, AJpegCutShortKeepsTheLinesBeforeTheCut) {
    TempDir dir;
    const std::string whole = dir.File("whole.jpg");
    test::Convert({"-size", "64x256", "xc:#3060C0", "-quality", "90", "JPG:" + whole});
    const std::string bytes = test::ReadFileBytes(whole);
    const std::string cut = dir.File("cut.jpg");
    test::WriteFileBytes(cut, bytes.substr(0, bytes.size() * 2 / 3));
    TImageParams params;
    const TImageBitmap bitmap = LoadImageFile(cut, params);
    EXPECT_EQ(bitmap.Width(), 64);
    EXPECT_EQ(bitmap.Height(), 256);
    EXPECT_TRUE(Near(bitmap.PixelAt(10, 10), test::kBase, 4));
}

// Each case must raise kn::Error with the path inside its message. The cases are text under
// ".txt", a PNG signature followed by junk, an empty PCX, 'x' bytes under ".emf", a GIF signature
// under ".jpg", a missing file and a folder path ending in "/".
TEST(CodecLoadTest, DamagedMissingAndForeignFilesRaiseErrorsNamingThem) {
    TempDir dir;
    const std::string text = dir.File("letter.txt");
    test::WriteFileBytes(text, "hello");
    const std::string damaged = dir.File("damaged.png");
    test::WriteFileBytes(damaged, "\x89PNG\r\n\x1a\n garbage");
    const std::string empty = dir.File("empty.pcx");
    test::WriteFileBytes(empty, "");
    const std::string emf = dir.File("notreally.emf");
    test::WriteFileBytes(emf, std::string(200, 'x'));
    const std::string jpeg = dir.File("notreally.jpg");
    test::WriteFileBytes(jpeg, "GIF89a and more");
    for (const std::string& path :
         {text, damaged, empty, emf, jpeg, dir.File("missing.bmp"), dir.Path() + "/"}) {
        SCOPED_TRACE(path);
        TImageParams params;
        try {
            LoadImageFile(path, params);
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

// What a decoder library says about a file it cannot read goes to the log; the message says
// what the user needs to know, in the same words whichever library read the file.
TEST(CodecLoadTest, DecoderLibrariesWordsStayOutOfTheMessage) {
    TempDir dir;
    std::string jpeg = test::Text(test::PlainJpeg(test::Gradient(32, 24)));
    // A sample precision libjpeg has no decoder for: it stops with words of its own.
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Offset 4 skips the two marker bytes and the two length bytes and lands on the frame's
    // precision byte.
    jpeg[sof + 4] = 7;
    const struct {
        std::string name, bytes, format;
    } cases[] = {
        {"damaged.jpg", jpeg, "JPEG"},
        {"damaged.png", std::string("\x89PNG\r\n\x1a\n garbage"), "PNG"},
        {"empty.pcx", "", "PCX"},
    };
    // The expected message is built from the path and the format name only, so it must be the same
    // for libjpeg, the PNG decoder and the PCX reader.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        test::WriteFileBytes(path, c.bytes);
        TImageParams params;
        try {
            LoadImageFile(path, params);
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot load \"" + path + "\" as " + c.format +
                                                 ": the file is damaged or is not a " + c.format +
                                                 " file");
        }
    }
}

// Headers that declare pictures far beyond the pixel cap: the load is refused from the header,
// before pixel memory is taken.
std::string BmpHeader(int32_t width, int32_t height) {
    // The file has 54 header bytes and no pixel data, so only a refusal based on the header can
    // make the load fail with "too large" rather than as a damaged file.
    std::string h(54, '\0');
    auto put32 = [&](int at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    h[26] = 1;
    h[28] = 24;
    return h;
}

// The chunk body starts with the 4-byte type. The length written before it excludes that type,
// while the CRC covers type and data, so the header passes its checksum and only the stated size
// can cause the refusal.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string chunk("IHDR", 4);
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }
    chunk += std::string("\x08\x02\x00\x00\x00", 5);
    auto append = [&png](const std::string& body) {
        const uint32_t length = static_cast<uint32_t>(body.size() - 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<char>((length >> shift) & 0xFF));
        }
        png += body;
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<char>((crc >> shift) & 0xFF));
        }
    };
    append(chunk);
    append(std::string("IDAT\x78\x9c\x03\x00\x00\x00\x00\x01", 12));
    append(std::string("IEND", 4));
    return png;
}

std::string TgaHeader(uint16_t width, uint16_t height) {
    // The 18-byte header is followed by 64 zero bytes, far fewer than a 65535 x 65535 picture
    // needs.
    std::string h(18, '\0');
    h[2] = 2;
    std::memcpy(&h[12], &width, 2);
    std::memcpy(&h[14], &height, 2);
    h[16] = 24;
    return h + std::string(64, '\0');
}

std::string PcxHeader(uint16_t right, uint16_t bottom) {
    std::string h(128, '\0');
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    std::memcpy(&h[8], &right, 2);
    std::memcpy(&h[10], &bottom, 2);
    h[65] = 3;
    // Bytes per line is the width, right + 1, rounded up to an even number. For right = 65000 that
    // gives 65001 + 1 = 65002, which still fits in 16 bits.
    const uint16_t bytesPerLine = static_cast<uint16_t>(right + 1 + ((right + 1) & 1));
    std::memcpy(&h[66], &bytesPerLine, 2);
    return h + std::string(64, '\0');
}

// A flat-colour RGB PNG of the given size, written row by row.
std::string FlatPng(uint32_t width, uint32_t height) {
    // The pixel data is compressed as it is produced instead of building the whole raw picture
    // first. For 8200 x 8200 the raw picture would be about 200 MB.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto append = [&png](const std::string& body) {
        const uint32_t length = static_cast<uint32_t>(body.size() - 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<char>((length >> shift) & 0xFF));
        }
        png += body;
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<char>((crc >> shift) & 0xFF));
        }
    };
    std::string header("IHDR", 4);
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }
    append(header + std::string("\x08\x02\x00\x00\x00", 5));

    std::string idat("IDAT", 4);
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    // Each row is one filter byte of 0, for no filter, then three bytes per pixel in the base
    // colour. The same row is fed in for every line.
    std::string row(1 + size_t(width) * 3, '\0');
    for (size_t x = 0; x < width; ++x) {
        row[1 + 3 * x] = '\x30';
        row[2 + 3 * x] = '\x60';
        row[3 + 3 * x] = '\xC0';
    }
    std::vector<unsigned char> out(1 << 16);
    // The loop runs height + 1 times. The extra pass has no input and uses Z_FINISH, so deflate
    // writes out whatever it still holds and closes the stream.
    for (uint32_t y = 0; y <= height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        // The inner loop repeats while deflate fills the 64 KB buffer completely, since a full
        // buffer may mean more output is waiting.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    append(idat);
    append(std::string("IEND", 4));
    return png;
}

// Qt's own limit (256 MB) would refuse this picture: 8200 x 8200 pixels take 269 MB as Qt
// holds them.
TEST(CodecLoadTest, PhotosBeyondQtsDefaultAllocationLimitLoad) {
    // Checking the last pixel, (8199, 8199), shows that every row was decoded and not only the
    // start of the picture.
    TempDir dir;
    const std::string path = dir.File("large.png");
    test::WriteFileBytes(path, FlatPng(8200, 8200));
    TImageParams params;
    const TImageBitmap bitmap = LoadImageFile(path, params);
    EXPECT_EQ(bitmap.Width(), 8200);
    EXPECT_EQ(bitmap.Height(), 8200);
    EXPECT_EQ(bitmap.PixelAt(8199, 8199), test::kBase);
}

// A real JPEG whose frame header is changed to state another size.
std::string JpegDeclaring(const TempDir& dir, uint16_t width, uint16_t height) {
    // The EXPECT only confirms that the converter wrote a baseline frame marker, so WithFrameSize
    // has a frame header to rewrite.
    const std::string small = dir.File("small.jpg");
    std::vector<std::string> args = test::BasePicture();
    args.push_back("JPG:" + small);
    test::Convert(args);
    const std::string jpeg = test::ReadFileBytes(small);
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
    return test::WithFrameSize(jpeg, width, height);
}

TEST(CodecLoadTest, PicturesBeyondThePixelCapAreRefusedFromTheirHeader) {
    // Each file must be refused with both its path and "too large" in the message. This separates
    // the size refusal from the damaged-file error that these truncated bodies would otherwise
    // raise.
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"wide.bmp", BmpHeader(15000, 15000)}, {"huge.png", PngHeader(15000, 15000)},
        {"sides.png", PngHeader(70000, 2)},    {"huge.tga", TgaHeader(65535, 65535)},
        {"huge.pcx", PcxHeader(65000, 65000)}, {"huge.jpg", JpegDeclaring(dir, 15000, 15000)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        TImageParams params;
        try {
            LoadImageFile(path, params);
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find("too large"), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace kn
