/*
 * Drives DecodeJpegStream, LoadJpegFile and LoadJpegStream on files built by WithSegments around
 * PlainJpeg pictures of a Gradient. Each test checks what a read puts in the TImageParams record,
 * the bitmap and the TJpegReadResult. The record receives resolution, size, colour data, kept
 * segments, IPTC, XMP, EXIF fields and warning counts. The result gives the decoded Lines and an
 * Error text, and a failed read also sets progress.Aborting, while a missing file raises Error.
 * TJpegReadOptions and record settings such as JpegScale, JpegAutoOrientation and the
 * embedded-thumbnail flag change how much is decoded and how it is turned.
 */
#include "metadata/JpegReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/bitmap/Geometry.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Bytes;
using test::ExifPayload;
using test::Gradient;
using test::Jfif;
using test::PlainJpeg;
using test::Segment;
using test::WithSegments;

// Reads the record's segment list back as marker-and-payload pairs in list order, for comparing
// with the segments a file was built from.
std::vector<Segment> KeptSegments(const TImageParams& params) {
    std::vector<Segment> out;
    const TJpegMarkerList& list = params.MarkerList;
    for (int32_t i = 0; i < list.Count(); ++i) {
        out.push_back(
            {list.MarkerTypeOf(i),
             std::string(reinterpret_cast<const char*>(list.DataOf(i)), list.LengthOf(i))});
    }
    return out;
}

// The largest difference of any channel between two bitmaps of the same size.
int MaxDifference(const TImageBitmap& a, const TImageBitmap& b) {
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    // Only the overlap is compared when sizes differ, the mismatch being reported above; alpha is
    // not compared.
    int worst = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y) {
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x) {
            const TRgba p = a.PixelAt(x, y);
            const TRgba q = b.PixelAt(x, y);
            worst =
                std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return worst;
}

TEST(JpegReaderTest, ResolutionComesFromJfifOrElseFromExif) {
    const std::vector<uint8_t> base = PlainJpeg(Gradient(16, 16));
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        int dpiX;
        int dpiY;
    };
    // These cases read ExifPayload's arguments as orientation, resolution numerator, denominator
    // and unit. EXIF unit 2 is inches and 3 centimetres; JFIF unit 0 is none, 1 inches, 2
    // centimetres. Per-centimetre values are multiplied by 2.54 and rounded: 11811/100 gives
    // 299.9994, so 300; 7874/100 gives 199.9996, so 200; JFIF 118 gives 299.72, so 300.
    const Case cases[] = {
        {"JFIF in inches wins over EXIF",
         {{0xE0, Jfif(1, 72, 72)}, {0xE1, ExifPayload(1, 300, 1, 2)}},
         72,
         72},
        {"no JFIF: EXIF in inches", {{0xE1, ExifPayload(1, 300, 1, 2)}}, 300, 300},
        {"no JFIF: EXIF in inches", {{0xE1, ExifPayload(1, 200, 1, 2)}}, 200, 200},
        {"JFIF 1 x 1: EXIF in centimetres, rounded",
         {{0xE0, Jfif(0, 1, 1)}, {0xE1, ExifPayload(1, 11811, 100, 3)}},
         300,
         300},
        {"JFIF 1 x 1: EXIF in centimetres, rounded",
         {{0xE0, Jfif(0, 1, 1)}, {0xE1, ExifPayload(1, 7874, 100, 3)}},
         200,
         200},
        {"JFIF 1 x 1 in inches is taken as it stands", {{0xE0, Jfif(1, 1, 1)}}, 1, 1},
        {"JFIF in centimetres, rounded", {{0xE0, Jfif(2, 118, 118)}}, 300, 300},
        {"JFIF without unit gives its numbers", {{0xE0, Jfif(0, 72, 96)}}, 72, 96},
        {"no resolution anywhere takes the default", {{0xE0, Jfif(0, 1, 1)}}, 300, 300},
        {"no segments at all takes the default", {}, 300, 300},
    };
    // A JFIF header without unit at 1 x 1 gives way to EXIF or, lacking EXIF, to the default 300;
    // with inches or any other numbers, its numbers stand.
    for (const Case& c : cases) {
        TImageParams params;
        TProgressRecord progress;
        TImageBitmap bitmap;
        DecodeJpegStream(WithSegments(base, c.segments), &bitmap, params, progress);
        EXPECT_FALSE(progress.Aborting) << c.what;
        EXPECT_EQ(params.DpiX, c.dpiX) << c.what;
        EXPECT_EQ(params.DpiY, c.dpiY) << c.what;
        // XResolution and YResolution carry the same numbers as the dpi fields after a load.
        EXPECT_EQ(params.XResolution, c.dpiX) << c.what;
        EXPECT_EQ(params.YResolution, c.dpiY) << c.what;
    }
}

TEST(JpegReaderTest, KeepsEverySegmentButTheFirstApp0InFileOrder) {
    const std::string iptc = test::Photoshop(
        test::PhotoshopResource(0x0404, test::IptcData({{5, "Title"}, {25, "one"}})));
    const std::string noIptc =
        test::Photoshop(test::PhotoshopResource(0x03ED, test::ResolutionData(72)));
    const std::vector<Segment> segments = {{0xE0, Jfif(1, 72, 72)},    {0xFE, "first comment"},
                                           {0xE0, "JFXX second app0"}, {0xED, noIptc},
                                           {0xE2, "ICC_PROFILE"},      {0xED, iptc},
                                           {0xE1, test::Xmp("<x/>")},  {0xFE, "second comment"}};
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    const TJpegReadResult r = DecodeJpegStream(WithSegments(PlainJpeg(Gradient(24, 8)), segments),
                                               &bitmap, params, progress);
    EXPECT_EQ(r.Lines, 8);
    // Everything but the first segment, in the order written, the second APP0 included.
    EXPECT_EQ(KeptSegments(params), std::vector<Segment>(segments.begin() + 1, segments.end()));
    // The IPTC items come from the second APP13, the first holding none.
    ASSERT_EQ(params.IptcInfo.Count(), 2);
    EXPECT_EQ(params.IptcInfo.TextOf(0), "Title");
    // IPTC read from the file does not count as a user change.
    EXPECT_FALSE(params.IptcInfo.UserChanged());
    EXPECT_EQ(params.XmpPacket, "<x/>");
    // None of these segments is an EXIF APP1, so the record has no EXIF.
    EXPECT_FALSE(params.HasExif);
}

TEST(JpegReaderTest, StartOfImageIsFoundWithinTheFirst150Bytes) {
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(8, 8));
    // Spaces placed before the start of image: with 149 of them it is still found, with 150 the
    // read gives up.
    for (size_t junk : {size_t{0}, size_t{1}, size_t{149}, size_t{150}}) {
        std::vector<uint8_t> data(junk, 0x20);
        data.insert(data.end(), jpeg.begin(), jpeg.end());
        TImageParams params;
        params.Make = "kept";
        TProgressRecord progress;
        TImageBitmap bitmap;
        const TJpegReadResult r = DecodeJpegStream(data, &bitmap, params, progress);
        const bool found = junk < 150;
        EXPECT_EQ(progress.Aborting, !found) << junk;
        EXPECT_EQ(r.Lines, found ? 8 : 0) << junk;
        EXPECT_EQ(r.Error.empty(), found) << junk;
        // Make stays as set: this file has no EXIF, and a failed search leaves it too.
        EXPECT_EQ(params.Make, "kept") << junk;
    }
}

TEST(JpegReaderTest, ScaleSettingsGiveTheOutputSize) {
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(200, 120));
    struct Case {
        int scale;
        int requestW;
        int requestH;
        int width;
        int height;
        int used;
    };
    // JpegScale 1 to 4 divide each side by 1, 2, 4 or 8, so 200 x 120 by 4 is 50 x 30. JpegScale 0
    // picks the largest divisor whose output still reaches the asked size. 26 wide exceeds 25, so
    // 4 is used; 60 x 40 needs 2, giving 100 x 60; 101 exceeds 100, so 1.
    const Case cases[] = {
        {1, 0, 0, 200, 120, 1},     {2, 0, 0, 100, 60, 2},     {3, 0, 0, 50, 30, 4},
        {4, 0, 0, 25, 15, 8},       {0, 25, 15, 25, 15, 8},    {0, 26, 15, 50, 30, 4},
        {0, 60, 40, 100, 60, 2},    {0, 101, 10, 200, 120, 1}, {0, 0, 10, 200, 120, 1},
        {0, 300, 300, 200, 120, 1},
    };
    for (const Case& c : cases) {
        TImageParams params;
        params.JpegScale = c.scale;
        // A zero in either asked side, or a request larger than the picture, decodes at full size.
        params.Width = c.requestW;
        params.Height = c.requestH;
        TProgressRecord progress;
        TImageBitmap bitmap;
        const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress);
        EXPECT_EQ(bitmap.Width(), c.width) << c.scale << " " << c.requestW;
        EXPECT_EQ(bitmap.Height(), c.height) << c.scale << " " << c.requestW;
        // The record's Width becomes the output width, while FileWidth and FileHeight keep the
        // stored size.
        EXPECT_EQ(params.Width, c.width);
        EXPECT_EQ(params.JpegScaleUsed, c.used);
        EXPECT_EQ(params.FileWidth, 200);
        EXPECT_EQ(params.FileHeight, 120);
        EXPECT_EQ(r.Lines, c.height);
    }
}

// A scale in eighths gives each side times eighths/8, rounded up, whatever the record's own
// scale setting says; the pixels are those of the picture, not of a cropped part.
TEST(JpegReaderTest, ScalesInEighthsGiveTheirOutputSize) {
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(200, 120));
    const struct {
        int eighths;
        int recordScale;
        int width;
        int height;
    } cases[] = {
        {1, 1, 25, 15}, {3, 1, 75, 45}, {5, 4, 125, 75}, {7, 0, 175, 105}, {8, 4, 200, 120},
    };
    for (const auto& c : cases) {
        TImageParams params;
        params.JpegScale = c.recordScale;
        TProgressRecord progress;
        TImageBitmap bitmap;
        TJpegReadOptions options;
        // ScaleEighths overrides JpegScale: 5 with record scale 4 gives 200 x 5 / 8 = 125 by 120 x
        // 5 / 8 = 75.
        options.ScaleEighths = c.eighths;
        const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress, options);
        EXPECT_TRUE(r.Error.empty()) << c.eighths << " " << r.Error;
        EXPECT_EQ(bitmap.Width(), c.width) << c.eighths;
        EXPECT_EQ(bitmap.Height(), c.height) << c.eighths;
        EXPECT_EQ(r.Lines, c.height) << c.eighths;
        // The gradient runs from black on the left to full red on the right at every scale.
        EXPECT_LT(bitmap.PixelAt(0, c.height / 2).r, 16) << c.eighths;
        EXPECT_GT(bitmap.PixelAt(c.width - 1, c.height / 2).r, 239) << c.eighths;
    }
}

TEST(JpegReaderTest, ParamsOnlyReadsHeaderAndMetadataAndLeavesTheBitmap) {
    // The checks below read colour setting 2 and a progressive file back from PlainJpeg's extra
    // arguments.
    const std::vector<uint8_t> jpeg =
        WithSegments(PlainJpeg(Gradient(40, 30), 2, true),
                     {{0xE0, Jfif(1, 96, 96)}, {0xE1, ExifPayload(6, 300, 1, 2)}, {0xFE, "note"}});
    TImageParams params;
    TProgressRecord progress;
    // A 3 x 3 bitmap that must come back untouched, since no pixels are decoded.
    TImageBitmap bitmap(3, 3, TPixelFormat::Rgb24);
    TJpegReadOptions options;
    options.ParamsOnly = true;
    const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress, options);
    EXPECT_EQ(r.Lines, 0);
    EXPECT_FALSE(progress.Aborting);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(params.Width, 40);
    EXPECT_EQ(params.Height, 30);
    EXPECT_TRUE(params.JpegProgressive);
    EXPECT_EQ(params.JpegColorSpace, 2);
    EXPECT_EQ(params.SamplesPerPixel, 3);
    // JFIF's 96 wins over EXIF's 300, as in the resolution test.
    EXPECT_EQ(params.DpiX, 96);
    EXPECT_TRUE(params.HasExif);
    EXPECT_EQ(params.Orientation, 6);
    EXPECT_EQ(params.Make, "Kelvo");
    // The EXIF and comment segments are kept; the first APP0 is not.
    EXPECT_EQ(params.MarkerList.Count(), 2);
}

TEST(JpegReaderTest, ColourModelsArriveAsRgb) {
    const TImageBitmap source = Gradient(32, 16);
    struct Case {
        int setting;
        int samples;
        int tolerance;
    };
    for (const Case& c :
         {Case{0, 3, 12}, Case{1, 1, 255}, Case{2, 3, 12}, Case{3, 4, 16}, Case{4, 4, 16}}) {
        TImageParams params;
        TProgressRecord progress;
        TImageBitmap bitmap;
        DecodeJpegStream(PlainJpeg(source, c.setting), &bitmap, params, progress);
        EXPECT_FALSE(progress.Aborting) << c.setting;
        EXPECT_EQ(params.JpegColorSpace, c.setting);
        EXPECT_EQ(params.SamplesPerPixel, c.samples);
        ASSERT_EQ(bitmap.Width(), 32);
        if (c.setting == 1) {
            // Gray: every pixel has equal channels.
            const TRgba p = bitmap.PixelAt(20, 10);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.g, p.b);
        } else {
            EXPECT_LE(MaxDifference(bitmap, source), c.tolerance) << c.setting;
        }
    }
}

TEST(JpegReaderTest, CmykWithoutAdobeSegmentHoldsInkAmounts) {
    // Our CMYK files carry inverted samples and say so in their Adobe segment; without the
    // segment the same samples read as ink amounts, unless the caller says to invert them.
    const TImageBitmap source = Gradient(32, 16);
    const std::vector<uint8_t> withAdobe = PlainJpeg(source, 3);
    // Carries only a JFIF segment in front of the same scan, so the Adobe segment is absent.
    const std::vector<uint8_t> withoutAdobe = WithSegments(withAdobe, {{0xE0, Jfif(1, 72, 72)}});
    struct Case {
        const std::vector<uint8_t>* jpeg;
        bool invert;
        bool likeSource;
    };
    for (const Case& c : {Case{&withAdobe, false, true}, Case{&withoutAdobe, false, false},
                          Case{&withoutAdobe, true, true}, Case{&withAdobe, true, false}}) {
        TImageParams params;
        TProgressRecord progress;
        TImageBitmap bitmap;
        TJpegReadOptions options;
        options.InvertCmyk = c.invert;
        DecodeJpegStream(*c.jpeg, &bitmap, params, progress, options);
        ASSERT_FALSE(progress.Aborting);
        if (c.likeSource) {
            EXPECT_LE(MaxDifference(bitmap, source), 16) << c.invert;
        } else {
            // A difference above 100 separates a wrong reading from the at most 16 of a right one.
            EXPECT_GT(MaxDifference(bitmap, source), 100) << c.invert;
        }
    }
}

TEST(JpegReaderTest, TruncatedDataKeepsItsLinesAndCountsWarnings) {
    const std::vector<uint8_t> full =
        WithSegments(PlainJpeg(Gradient(64, 64)), {{0xE1, ExifPayload(1, 300, 1, 2)}});
    size_t scan = 0;
    // SegmentsOf stores in scan the offset where the data after the segments begins.
    test::SegmentsOf(full, &scan);
    // Keeps every segment and half of the bytes after that offset.
    const std::vector<uint8_t> cut(full.begin(), full.begin() + scan + (full.size() - scan) / 2);
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    const TJpegReadResult r = DecodeJpegStream(cut, &bitmap, params, progress);
    // All 64 lines are delivered despite the cut, and the loss shows as warnings with a last
    // warning code.
    EXPECT_EQ(r.Lines, 64);
    EXPECT_GT(params.JpegWarningCount, 0);
    EXPECT_NE(params.JpegLastWarning, 0);
    EXPECT_TRUE(params.HasExif);
    TImageParams fullParams;
    TImageBitmap whole;
    // progress is reused from the cut read without a reset.
    DecodeJpegStream(full, &whole, fullParams, progress);
    EXPECT_EQ(fullParams.JpegWarningCount, 0);
    // Pixel (5, 2) lies in the top rows, decoded from data before the cut, so it matches the full
    // decode exactly.
    EXPECT_EQ(bitmap.PixelAt(5, 2), whole.PixelAt(5, 2));
}

TEST(JpegReaderTest, AnErrorStillLoadsSegmentsAndMetadata) {
    // A frame header that declares a width of 0: libjpeg refuses the header.
    std::vector<uint8_t> jpeg =
        WithSegments(PlainJpeg(Gradient(8, 8)), {{0xE1, ExifPayload(3, 300, 1, 2)}, {0xFE, "c"}});
    // Finds the first FF C0 frame header, laid out as length, precision, height, width. Bytes i +
    // 7 and i + 8 are the width, and i + 9 < size keeps them inside the data.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 7] = 0;
            jpeg[i + 8] = 0;
            break;
        }
    }
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress);
    EXPECT_TRUE(progress.Aborting);
    EXPECT_EQ(r.Lines, 0);
    EXPECT_FALSE(r.Error.empty());
    // Segments are read before the header is refused: EXIF and comment are both kept and
    // orientation 3 is set.
    EXPECT_EQ(params.MarkerList.Count(), 2);
    EXPECT_TRUE(params.HasExif);
    EXPECT_EQ(params.Orientation, 3);
}

TEST(JpegReaderTest, PixelCapRefusesBeforeAllocating) {
    const std::vector<uint8_t> jpeg =
        WithSegments(PlainJpeg(Gradient(100, 50)), {{0xFE, "kept anyway"}});
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    TJpegReadOptions options;
    // One below 100 x 50 = 5000 pixels, so the full size is refused and the bitmap stays empty.
    options.MaxPixels = 4999;
    const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress, options);
    EXPECT_TRUE(progress.Aborting);
    EXPECT_NE(r.Error.find("100 x 50"), std::string::npos) << r.Error;
    EXPECT_TRUE(bitmap.Empty());
    // The comment segment is kept although the picture is refused.
    EXPECT_EQ(params.MarkerList.Count(), 1);
    // Scaled decoding counts the output size.
    params.JpegScale = 2;
    // Reset by hand, so the check below reflects only the second read.
    progress.Aborting = false;
    DecodeJpegStream(jpeg, &bitmap, params, progress, options);
    EXPECT_FALSE(progress.Aborting);
    EXPECT_EQ(bitmap.Width(), 50);
}

TEST(JpegReaderTest, LineLimitDecodesTheTopLines) {
    const std::vector<uint8_t> jpeg = PlainJpeg(Gradient(16, 40));
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    TJpegReadOptions options;
    options.LineLimit = 10;
    const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress, options);
    // Only the top 10 of 40 lines are decoded, and reaching the limit is no abort.
    EXPECT_EQ(r.Lines, 10);
    EXPECT_FALSE(progress.Aborting);
    // The bitmap still has the full height; rows below the limit stay opaque black, as pixel (3,
    // 30) shows.
    EXPECT_EQ(bitmap.Height(), 40);
    EXPECT_EQ(bitmap.PixelAt(3, 30), (TRgba{0, 0, 0, 255}));
}

TEST(JpegReaderTest, AutoOrientationTurnsPictureAndThumbnail) {
    const TImageBitmap thumb = Gradient(16, 12);
    const std::vector<uint8_t> jpeg = WithSegments(
        PlainJpeg(Gradient(40, 20)), {{0xE1, ExifPayload(6, 72, 1, 2, PlainJpeg(thumb))}});
    TImageParams params;
    params.JpegAutoOrientation = true;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(jpeg, &bitmap, params, progress);
    // Orientation 6 swaps the sides, so 40 x 20 becomes 20 x 40. The record takes the new width
    // and orientation 1, and the thumbnail turns from 16 x 12 to 12 x 16.
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 40);
    EXPECT_EQ(params.Width, 20);
    EXPECT_EQ(params.Orientation, 1);
    ASSERT_TRUE(params.ExifThumbnail);
    EXPECT_EQ(params.ExifThumbnail->Width(), 12);
    EXPECT_EQ(params.ExifThumbnail->Height(), 16);

    // Without the flag the picture and the stored thumbnail stay as stored.
    TImageParams plain;
    // Reuses bitmap; this read leaves it at the stored 40-pixel width.
    DecodeJpegStream(jpeg, &bitmap, plain, progress);
    EXPECT_EQ(bitmap.Width(), 40);
    EXPECT_EQ(plain.Orientation, 6);
    ASSERT_TRUE(plain.ExifThumbnail);
    EXPECT_EQ(plain.ExifThumbnail->Width(), 16);
}

TEST(JpegReaderTest, ExifThumbnailModeDeliversTheThumbnailUpright) {
    const TImageBitmap thumb = Gradient(16, 12);
    const std::vector<uint8_t> jpeg = WithSegments(
        PlainJpeg(Gradient(40, 20)), {{0xE1, ExifPayload(6, 72, 1, 2, PlainJpeg(thumb))}});
    TImageParams params;
    // The bitmap receives the embedded thumbnail turned upright instead of the picture, so no
    // picture lines are decoded.
    params.SetLoadEmbeddedThumbnail(true);
    TProgressRecord progress;
    TImageBitmap bitmap;
    const TJpegReadResult r = DecodeJpegStream(jpeg, &bitmap, params, progress);
    EXPECT_EQ(r.Lines, 0);
    EXPECT_EQ(bitmap.Width(), 12);
    EXPECT_EQ(bitmap.Height(), 16);
    TImageBitmap upright = params.ExifThumbnail->Clone();
    // Turns a clone of the stored thumbnail the same way for an exact comparison.
    ApplyExifOrientation(upright, 6);
    EXPECT_EQ(bitmap, upright);
    // The record keeps the stored thumbnail and the picture's own size.
    EXPECT_EQ(params.ExifThumbnail->Width(), 16);
    EXPECT_EQ(params.Width, 40);
    EXPECT_EQ(params.Height, 20);
    EXPECT_TRUE(params.JpegExifThumbnailMode);

    // Without a thumbnail the picture is decoded at the size asked for before the read.
    TImageParams noThumb;
    noThumb.SetLoadEmbeddedThumbnail(true);
    // Dividing 40 x 20 by 4 gives exactly the asked 10 x 5, so five lines are decoded.
    noThumb.JpegScale = 0;
    noThumb.Width = 10;
    noThumb.Height = 5;
    const TJpegReadResult full =
        DecodeJpegStream(PlainJpeg(Gradient(40, 20)), &bitmap, noThumb, progress);
    EXPECT_EQ(full.Lines, 5);
    EXPECT_EQ(bitmap.Width(), 10);
}

TEST(JpegReaderTest, ThumbnailsOwnMetadataStaysOutOfTheRecord) {
    // The thumbnail carries EXIF, XMP and IPTC of its own.
    const std::vector<uint8_t> inner = WithSegments(
        PlainJpeg(Gradient(20, 10)),
        {{0xE1, ExifPayload(3, 50, 1, 2)},
         {0xE1, test::Xmp("<inner/>")},
         {0xED, test::Photoshop(test::PhotoshopResource(0x0404, test::IptcData({{5, "in"}})))}});
    // The outer EXIF says orientation 6 and resolution 72, the thumbnail's own says 3 and 50, so a
    // leak from the thumbnail would change the checks below.
    const std::vector<uint8_t> jpeg =
        WithSegments(PlainJpeg(Gradient(40, 20)), {{0xE1, ExifPayload(6, 72, 1, 2, inner)}});
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(jpeg, &bitmap, params, progress);
    EXPECT_FALSE(progress.Aborting);
    EXPECT_EQ(params.Orientation, 6);
    EXPECT_EQ(params.DpiX, 72);
    // XMP and IPTC exist only inside the thumbnail, so both stay empty.
    EXPECT_TRUE(params.XmpPacket.empty());
    EXPECT_EQ(params.IptcInfo.Count(), 0);
    ASSERT_TRUE(params.ExifThumbnail);
    EXPECT_EQ(params.ExifThumbnail->Width(), 20);
    EXPECT_EQ(params.ExifThumbnail->Height(), 10);
}

TEST(JpegReaderTest, FileAndStreamGiveWhatMemoryGives) {
    const std::vector<uint8_t> jpeg = WithSegments(
        PlainJpeg(Gradient(30, 20)), {{0xE0, Jfif(1, 50, 60)}, {0xE1, ExifPayload(1, 72, 1, 2)}});
    TImageParams fromMemory;
    TProgressRecord progress;
    TImageBitmap a;
    DecodeJpegStream(jpeg, &a, fromMemory, progress);

    test::TempDir dir;
    test::WriteFileBytes(dir.File("a.jpg"), test::Text(jpeg));
    TImageParams fromFile;
    TImageBitmap b;
    LoadJpegFile(dir.File("a.jpg"), &b, fromFile, progress);
    // Same pixels from a file as from memory.
    EXPECT_EQ(a, b);
    EXPECT_EQ(fromFile.DpiX, 50);
    EXPECT_EQ(fromFile.MarkerList.Count(), fromMemory.MarkerList.Count());
    EXPECT_THROW(LoadJpegFile(dir.File("missing.jpg"), &b, fromFile, progress), Error);

    // A stream with the 12-byte header is left right behind the JPEG data.
    std::vector<uint8_t> framed = {'J', 'F', 'I', 'F', 0, 0, 0, 0};
    const uint32_t n = static_cast<uint32_t>(jpeg.size());
    // The JPEG length as four little-endian bytes, closing the 12-byte header.
    framed.insert(framed.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    framed.insert(framed.end(), jpeg.begin(), jpeg.end());
    // Bytes after the JPEG that the stream read must not consume.
    framed.insert(framed.end(), {'n', 'e', 'x', 't'});
    TMemoryStream stream(framed);
    TImageParams fromStream;
    TImageBitmap c;
    LoadJpegStream(stream, &c, fromStream, progress);
    EXPECT_EQ(a, c);
    // The position stops exactly at the end of the JPEG data: 12 header bytes plus its length.
    EXPECT_EQ(stream.Position(), 12 + jpeg.size());
    EXPECT_FALSE(progress.Aborting);
}

}  // namespace
}  // namespace kn

namespace kn {
namespace {

// Segments keep their file order whatever their kind, from memory and from a file read in
// blocks (with a segment longer than a block), and a segment cut off by the end of the data
// keeps what the decoder was given for it.
TEST(JpegReaderTest, SegmentsKeepFileOrderAcrossKindsAndReadBlocks) {
    const std::string adobe("Adobe\0\144\0\0\0\0\1", 12);  // transform 1: YCbCr
    // Below the 65533-byte payload limit, so it fits one segment.
    const std::string large(40000, 'x');
    const std::vector<Segment> segments = {
        {0xFE, "comment first"}, {0xE0, Jfif(1, 72, 72)}, {0xE2, "ICC"},
        {0xEE, adobe},           {0xE1, large},           {0xE0, "JFXX"},
        {0xEF, "app15"},         {0xEE, adobe + "more"},  {0xFE, "comment last"}};
    const std::vector<uint8_t> jpeg = WithSegments(PlainJpeg(Gradient(24, 16)), segments);
    // The first APP0 is the file's JFIF segment and is not kept; the order of all others is.
    std::vector<Segment> expected = segments;
    // Index 1, since a comment stands before the JFIF segment: the first APP0 is dropped wherever
    // it stands.
    expected.erase(expected.begin() + 1);

    TImageParams fromMemory;
    TProgressRecord progress;
    TImageBitmap a;
    EXPECT_EQ(DecodeJpegStream(jpeg, &a, fromMemory, progress).Lines, 16);
    EXPECT_EQ(KeptSegments(fromMemory), expected);
    // Adobe transform 1 gives colour setting 2.
    EXPECT_EQ(fromMemory.JpegColorSpace, 2);

    test::TempDir dir;
    test::WriteFileBytes(dir.File("a.jpg"), test::Text(jpeg));
    TImageParams fromFile;
    TImageBitmap b;
    TJpegReadOptions paramsOnly;
    paramsOnly.ParamsOnly = true;
    // Reading only the parameters from a file still keeps every segment, the 40000-byte one
    // included.
    LoadJpegFile(dir.File("a.jpg"), &b, fromFile, progress, paramsOnly);
    EXPECT_EQ(KeptSegments(fromFile), expected);

    // Cut inside the large segment: it is kept at its full length, the part past the end of
    // the data filled with the end-of-image marker bytes the decoder is fed there.
    const std::string bytes = test::Text(jpeg);
    // 1000 bytes into the large payload.
    const size_t cut = bytes.find(large) + 1000;
    TImageParams truncated;
    TProgressRecord truncatedProgress;
    TImageBitmap c;
    DecodeJpegStream(Bytes(bytes.substr(0, cut)), &c, truncated, truncatedProgress);
    EXPECT_TRUE(truncatedProgress.Aborting);
    const std::vector<Segment> kept = KeptSegments(truncated);
    // Four segments are kept: the first comment, ICC, the first Adobe segment and the cut APP1.
    // Nothing after the cut is read.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[3].marker, 0xE1);
    ASSERT_EQ(kept[3].payload.size(), large.size());
    EXPECT_EQ(kept[3].payload.substr(0, 1000), large.substr(0, 1000));
    // The repeated FF D9 is what the decoder is fed once the data runs out.
    EXPECT_EQ(kept[3].payload.substr(1000, 4), "\xFF\xD9\xFF\xD9");
}

}  // namespace
}  // namespace kn
