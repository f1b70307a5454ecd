/*
 * Runs DecodeTiffStream over TIFF structures assembled in memory and checks the parameters,
 * progress flag and image count it leaves behind. Structure writes the EXIF and GPS directories
 * first and IFD0 last, then patches the header's first-directory offset. Decoded wraps the bytes
 * in a TMemoryStream, seeks to a start position and decodes with offsets counted from there. Most
 * tests run in both byte orders through DecoderByteOrder. Fields preset in params before Run show
 * which paths reset them and which leave them alone, and the JPEG helpers JpegImageAt and
 * JpegFrameSizeOf are tried on hand-built marker sequences.
 */
#include "metadata/TiffDecoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#include "metadata/TiffThumbnail.h"
#include "tests/metadata/TiffBuilder.h"

namespace kn {
namespace {

using namespace std::string_view_literals;
using namespace std::string_literals;
using test::TiffBuilder;
using test::TiffTestEntry;
using Entries = std::vector<TiffTestEntry>;

// A TIFF structure with IFD0 and, when given, EXIF and GPS sub-directories. The entries are
// made by a function so that they take the structure's byte order.
struct Structure {
    TiffBuilder b;
    explicit Structure(bool le) : b(le) {}

    // ifd0 is taken by value, so pushing the pointer entries never changes the caller's list.
    // Sub-directories are appended before IFD0 so that their offsets are known when entries 34665
    // and 34853 are added.
    std::vector<uint8_t> Build(Entries ifd0, const Entries* exif = nullptr,
                               const Entries* gps = nullptr) {
        if (exif) {
            ifd0.push_back(b.Long(34665, {b.AddDirectory(*exif)}));
        }
        if (gps) {
            ifd0.push_back(b.Long(34853, {b.AddDirectory(*gps)}));
        }
        // IFD0 is the last directory in the bytes, so its offset replaces the 8 that the builder's
        // constructor wrote into the header.
        b.PatchU32(4, b.AddDirectory(ifd0));
        return b.Bytes();
    }
};

struct Decoded {
    TImageParams params;
    TProgressRecord progress;
    int imageCount = -1;

    // paramsOnly stops after the parameters unless a test asks for full decoding, and thumbnail
    // selects thumbnail mode. BaseAtPosition makes offsets count from the seek position, which the
    // embedded-structure tests rely on.
    void Run(const std::vector<uint8_t>& bytes, int64_t position = 0, bool paramsOnly = true,
             bool thumbnail = false) {
        TMemoryStream stream(bytes);
        stream.Seek(position);
        DecodeTiffStream(nullptr, stream, imageCount, params, progress,
                         {.ParamsOnly = paramsOnly,
                          .BaseAtPosition = true,
                          .ThumbnailMode = thumbnail,
                          .NoAlpha = true});
    }
};

class DecoderByteOrder : public testing::TestWithParam<bool> {};
// true builds the little-endian ('II') structure and false the big-endian ('MM') one, matching
// TiffBuilder's constructor.
INSTANTIATE_TEST_SUITE_P(Decoder, DecoderByteOrder, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "II" : "MM"; });

TEST_P(DecoderByteOrder, TypicalExifPayloadFillsEveryKindOfField) {
    const bool le = GetParam();
    Structure s(le);
    TiffBuilder& b = s.b;
    // Worked values: 1/250 gives ExposureTime 0.004, 28/10 gives FNumber 2.8, and 0xFFFFFFFD/3
    // read as a signed rational (type 10) gives -3/3 = -1. DigitalZoomRatio is 3/2 = 1.5.
    const Entries exif = {
        b.Rational(33434, {1, 250}),
        b.Rational(33437, {28, 10}),
        b.Short(34855, {100, 200}),
        b.Bytes(36864, 7, "0231"),
        b.Bytes(36867, 2, "2024:05:06 07:08:09\0"sv),
        b.Rational(37380, {0xFFFFFFFDu, 3}, 10),  // -1 EV, stored signed
        b.Short(37385, {16}),
        b.Bytes(41728, 7, "\x03"),
        b.Bytes(41729, 7, "\x01"),
        b.Long(40962, {4000}),
        b.Short(41986, {1}),
        b.Rational(41988, {3, 2}),
        b.Bytes(37510, 7, "ASCII\0\0\0Hello\0\0\0"sv),
    };
    // Latitude seconds 2406/100 give 24.06 and altitude 355/10 gives 35.5. The version bytes come
    // back as dotted text, and the single byte 1 of tag 5 comes back as the text "1".
    const Entries gps = {
        b.Bytes(0, 1, "\x02\x02\0\0"sv),
        b.Bytes(1, 2, "N\0"sv),
        b.Rational(2, {48, 1, 51, 1, 2406, 100}),
        b.Bytes(3, 2, "E\0"sv),
        b.Rational(4, {2, 1, 17, 1, 4000, 100}),
        b.Bytes(5, 1, "\x01"),
        b.Rational(6, {355, 10}),
        b.Bytes(19, 2, "S\0"sv),
        b.Bytes(21, 2, "W\0"sv),
        b.Bytes(29, 2, "2024:05:06\0"sv),
    };
    // Every value longer than four bytes lands in a value area behind its directory, so both
    // in-entry and out-of-line fields are read.
    const std::vector<uint8_t> bytes = s.Build(
        {
            b.Bytes(271, 2, "Maker\0"sv),
            b.Bytes(272, 2, "Model 7\0"sv),
            b.Short(274, {6}),
            b.Rational(282, {72, 1}),
            b.Rational(283, {72, 1}),
            b.Short(296, {2}),
            b.Bytes(270, 2, "A description\0"sv),
            b.Rational(318, {313, 1000, 329, 1000}),
            b.Bytes(40091, 1, "T\0i\0t\0l\0e\0\0\0"sv),
            b.Short(18246, {4}),
        },
        &exif, &gps);

    Decoded d;
    d.Run(bytes);
    const TImageParams& p = d.params;
    // An EXIF IFD0 has no image size: the fields are filled, then the stream is refused.
    EXPECT_TRUE(d.progress.Aborting);
    EXPECT_TRUE(p.HasExif);
    EXPECT_EQ(d.imageCount, 1);
    EXPECT_EQ(p.TiffLittleEndian, le);

    EXPECT_EQ(p.Make, "Maker");
    EXPECT_EQ(p.Model, "Model 7");
    EXPECT_EQ(p.Orientation, 6);
    EXPECT_EQ(p.TiffOrientation, 6);
    EXPECT_DOUBLE_EQ(p.XResolution, 72);
    EXPECT_EQ(p.DpiX, 72);
    EXPECT_EQ(p.ResolutionUnit, 2);
    EXPECT_EQ(p.ImageDescription, "A description");
    EXPECT_DOUBLE_EQ(p.WhitePoint[0], 0.313);
    EXPECT_DOUBLE_EQ(p.WhitePoint[1], 0.329);
    // Tags absent from the structure show their defaults: -1 here and for YCbCrPositioning and
    // WhiteBalance, -1000 for BrightnessValue, 0 for PixelYDimension and empty text for
    // GPSSatellites.
    EXPECT_DOUBLE_EQ(p.PrimaryChromaticities[0], -1);
    EXPECT_EQ(p.XPTitle, u"Title");
    EXPECT_EQ(p.Rating, 4);
    EXPECT_EQ(p.YCbCrPositioning, -1);

    EXPECT_DOUBLE_EQ(p.ExposureTime, 0.004);
    EXPECT_DOUBLE_EQ(p.FNumber, 2.8);
    EXPECT_EQ(p.ISOSpeedRatings[0], 100);
    EXPECT_EQ(p.ISOSpeedRatings[1], 200);
    EXPECT_EQ(p.ExifVersion, "0231");
    EXPECT_EQ(p.DateTimeOriginal, "2024:05:06 07:08:09");
    EXPECT_DOUBLE_EQ(p.ExposureBiasValue, -1.0);
    EXPECT_EQ(p.Flash, 16);
    EXPECT_EQ(p.FileSource, 3);
    EXPECT_EQ(p.SceneType, 1);
    EXPECT_EQ(p.PixelXDimension, 4000);
    EXPECT_EQ(p.PixelYDimension, 0);
    EXPECT_EQ(p.ExposureMode, 1);
    EXPECT_DOUBLE_EQ(p.DigitalZoomRatio, 1.5);
    EXPECT_EQ(p.WhiteBalance, -1);
    EXPECT_DOUBLE_EQ(p.BrightnessValue, -1000);
    EXPECT_EQ(p.UserCommentCode, "ASCII\0\0\0"sv);
    EXPECT_EQ(p.UserComment, u"Hello\0\0\0"sv);
    // The setters marked exactly the optional fields that hold a value, in table order.
    EXPECT_EQ(p.ExifTagSet,
              (std::vector<uint16_t>{33434, 33437, 37380, 37385, 40962, 41728, 41729}));

    EXPECT_EQ(p.GPSVersionID, "2.2.0.0");
    EXPECT_EQ(p.GPSLatitudeRef, "N\0"sv);
    EXPECT_DOUBLE_EQ(p.GPSLatitude[2], 24.06);
    EXPECT_EQ(p.GPSLongitudeRef, "E\0"sv);
    EXPECT_DOUBLE_EQ(p.GPSLongitude[1], 17);
    EXPECT_EQ(p.GPSAltitudeRef, "1");
    EXPECT_DOUBLE_EQ(p.GPSAltitude, 35.5);
    EXPECT_EQ(p.GPSDestLatitudeRef, "S\0"sv);
    EXPECT_EQ(p.GPSDestLongitudeRef, "W\0"sv);
    EXPECT_EQ(p.GPSDateStamp, "2024:05:06");
    EXPECT_EQ(p.GPSSatellites, "");
}

TEST_P(DecoderByteOrder, MissingDirectoriesGiveDefaults) {
    const bool le = GetParam();
    {
        // An EXIF pointer that leads nowhere still marks the record as carrying EXIF.
        Structure s(le);
        // 0x7FFFFFF0 lies far past the end of the stream. Tags 256 and 257 give the image a size,
        // so the stream is not refused.
        const std::vector<uint8_t> bytes =
            s.Build({s.b.Long(34665, {0x7FFFFFF0}), s.b.Long(256, {8}), s.b.Long(257, {8})});
        Decoded d;
        // ExposureTime is preset to 5, so the later check for -1 shows that the EXIF fields are
        // reset to defaults even when the directory cannot be read.
        d.params.ExposureTime = 5;
        d.Run(bytes);
        EXPECT_FALSE(d.progress.Aborting);
        EXPECT_TRUE(d.params.HasExif);
        EXPECT_DOUBLE_EQ(d.params.ExposureTime, -1);
        // With no GPS or EXIF data, the altitude reference defaults to "0" and the comment code
        // defaults to "UNICODE\0".
        EXPECT_EQ(d.params.GPSAltitudeRef, "0");
        EXPECT_EQ(d.params.UserCommentCode, "UNICODE\0"sv);
        EXPECT_TRUE(d.params.ExifTagSet.empty());
        EXPECT_EQ(d.params.Width, 8);
    }
    {
        // A GPS directory without tag 5.
        Structure s(le);
        const Entries gps = {s.b.Bytes(1, 2, "N\0"sv)};
        // IFD0 holds only the GPS pointer.
        const std::vector<uint8_t> bytes = s.Build({}, nullptr, &gps);
        Decoded d;
        d.Run(bytes);
        // Without tag 5 the altitude reference falls back to "0", while the other GPS fields are
        // still read.
        EXPECT_EQ(d.params.GPSAltitudeRef, "0");
        EXPECT_EQ(d.params.GPSLatitudeRef, "N\0"sv);
    }
}

TEST_P(DecoderByteOrder, RefusedAndQuietlyEndedStreams) {
    const bool le = GetParam();
    // A refused or empty stream must leave params as the caller set them: Make keeps its preset
    // and HasExif stays false.
    auto untouched = [](const Decoded& d) {
        EXPECT_EQ(d.params.Make, "kept");
        EXPECT_FALSE(d.params.HasExif);
    };
    {
        Decoded d;
        d.params.Make = "kept";
        // The two byte-order marks differ ('I' then 'M'), so the header is refused.
        d.Run({'I', 'M', 42, 0, 8, 0, 0, 0});
        EXPECT_TRUE(d.progress.Aborting);
        untouched(d);
    }
    {
        Decoded d;
        d.params.Make = "kept";
        // Two bytes are too short to hold a header.
        d.Run({'I', 'I'});
        EXPECT_TRUE(d.progress.Aborting);
        untouched(d);
    }
    {
        // IFD0 offset 0: ends quietly.
        TiffBuilder b(le, 0);
        Decoded d;
        d.params.Make = "kept";
        d.Run(b.Bytes());
        EXPECT_FALSE(d.progress.Aborting);
        untouched(d);
    }
    {
        // Directory 1 asked for, the chain has one.
        Structure s(le);
        const std::vector<uint8_t> bytes = s.Build({s.b.Bytes(271, 2, "Maker\0"sv)});
        Decoded d;
        d.params.Make = "kept";
        // Index 1 asks for a second directory. The chain is still counted (imageCount 1), but
        // nothing is filled and no abort is raised.
        d.params.SetLoadIndex(1);
        d.Run(bytes);
        EXPECT_FALSE(d.progress.Aborting);
        EXPECT_EQ(d.imageCount, 1);
        untouched(d);
    }
    {
        // BitsPerSample values that differ: refused before any field is filled, but after the
        // EXIF pointer was seen.
        Structure s(le);
        const Entries exif = {s.b.Rational(33437, {28, 10})};
        const std::vector<uint8_t> bytes =
            s.Build({s.b.Short(258, {8, 8, 16}), s.b.Bytes(271, 2, "Maker\0"sv)}, &exif);
        Decoded d;
        d.params.Make = "kept";
        d.Run(bytes);
        EXPECT_TRUE(d.progress.Aborting);
        EXPECT_EQ(d.params.Make, "kept");
        EXPECT_TRUE(d.params.HasExif);
        // The EXIF directory's 28/10 is never read: FNumber holds -1, not 2.8.
        EXPECT_DOUBLE_EQ(d.params.FNumber, -1);
    }
}

TEST(Decoder, ResolutionRules) {
    struct Row {
        const char* what;
        std::vector<uint32_t> x;  // numerator, denominator; empty: no tag
        int unit;                 // 0: no tag
        double resolution;
        int dpi;
        int storedUnit;
    };
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    // Worked rows: 72 per centimetre is 72 x 2.54 = 182.88, whose DPI truncates to 182. Without
    // resolution tags, 300 is used and is scaled the same way to 762 for centimetres. 29972/100 =
    // 299.72 truncates to 299. A zero denominator gives the numerator. A missing unit is stored as
    // 2. 0x7FFFFFFF x 2.54 exceeds int32, so the DPI clamps to kMax.
    const Row rows[] = {
        {"72 per inch", {72, 1}, 2, 72.0, 72, 2},
        {"72 per centimetre", {72, 1}, 3, 182.88, 182, 3},
        {"no unit", {96, 1}, 0, 96.0, 96, 2},
        {"no resolution", {}, 2, 300.0, 300, 2},
        {"no resolution, centimetre", {}, 3, 762.0, 762, 3},
        {"fraction", {29972, 100}, 2, 299.72, 299, 2},
        {"other unit", {72, 1}, 1, 72.0, 72, 1},
        {"largest per centimetre", {0x7FFFFFFF, 1}, 3, 0x7FFFFFFF * 2.54, kMax, 3},
        {"zero denominator", {150, 0}, 2, 150.0, 150, 2},
    };
    for (const Row& r : rows) {
        Structure s(true);
        // Width and height of 1 give the image a size.
        Entries ifd0 = {s.b.Long(256, {1}), s.b.Long(257, {1})};
        if (!r.x.empty()) {
            ifd0.push_back(s.b.Rational(282, {r.x[0], r.x[1]}));
            ifd0.push_back(s.b.Rational(283, {r.x[0], r.x[1]}));
        }
        if (r.unit != 0) {
            ifd0.push_back(s.b.Short(296, {static_cast<uint16_t>(r.unit)}));
        }
        // Tag 286 carries the largest int32 numerator. The two expected values below (kMax for
        // unit 3, 0x7FFFFFFF otherwise) are the same number, so every row expects the position to
        // stay at 2147483647.
        ifd0.push_back(s.b.Rational(286, {0x7FFFFFFF, 1}));
        Decoded d;
        d.Run(s.Build(ifd0));
        EXPECT_DOUBLE_EQ(d.params.XResolution, r.resolution) << r.what;
        EXPECT_DOUBLE_EQ(d.params.YResolution, r.resolution) << r.what;
        EXPECT_EQ(d.params.DpiX, r.dpi) << r.what;
        EXPECT_EQ(d.params.DpiY, r.dpi) << r.what;
        EXPECT_EQ(d.params.ResolutionUnit, r.storedUnit) << r.what;
        EXPECT_EQ(d.params.TiffXPos, r.unit == 3 ? kMax : 0x7FFFFFFF) << r.what;
    }
}

TEST(Decoder, UserCommentCodes) {
    struct Row {
        const char* what;
        std::string_view stored;  // empty: no tag
        std::string_view code;
        std::u16string_view comment;
    };
    // The first eight bytes name the code and the rest is the comment. An eight-byte value with no
    // text leaves the default code. UNICODE text is read as little-endian 16-bit units even in
    // big-endian structures, and a lone final byte becomes its own unit. An all-zero code, and an
    // ASCII code whose text is not valid UTF-8, are decoded as Windows-1251.
    const Row rows[] = {
        {"absent", ""sv, "UNICODE\0"sv, u""sv},
        {"code only", "ASCII\0\0\0"sv, "UNICODE\0"sv, u""sv},
        {"ASCII with trailing zeros", "ASCII\0\0\0Hello\0\0\0"sv, "ASCII\0\0\0"sv,
         u"Hello\0\0\0"sv},
        {"UNICODE, odd length", "UNICODE\0A\0B\0C\0D\0E"sv, "UNICODE\0"sv, u"ABCDE"sv},
        {"UNICODE, big-endian file still little-endian units", "UNICODE\0\x1F\x04\x40\x04"sv,
         "UNICODE\0"sv, u"\u041F\u0440"sv},
        {"undefined code: Windows-1251", "\0\0\0\0\0\0\0\0\xCF\xF0\xE8"sv, "\0\0\0\0\0\0\0\0"sv,
         u"\u041F\u0440\u0438"sv},
        {"JIS code", "JIS\0\0\0\0\0ab"sv, "JIS\0\0\0\0\0"sv, u"ab"sv},
        {"ASCII code holding UTF-8", "ASCII\0\0\0M\xC3\xBCller"sv, "ASCII\0\0\0"sv,
         u"M\u00FCller"sv},
        {"ASCII code holding Windows-1251", "ASCII\0\0\0\xCC\xEE\xF1"sv, "ASCII\0\0\0"sv,
         u"\u041C\u043E\u0441"sv},
    };
    for (bool le : {true, false}) {
        for (const Row& r : rows) {
            Structure s(le);
            // Tag 41986 keeps the EXIF directory non-empty when no comment is stored; the
            // directory tests show that an empty directory does not load.
            Entries exif = {s.b.Short(41986, {0})};
            if (!r.stored.empty()) {
                exif.push_back(s.b.Bytes(37510, 7, r.stored));
            }
            Decoded d;
            d.Run(s.Build({}, &exif));
            EXPECT_EQ(d.params.UserCommentCode, r.code) << r.what;
            EXPECT_EQ(d.params.UserComment, r.comment) << r.what;
        }
    }
}

TEST(Decoder, CodecSettings) {
    struct Row {
        uint16_t compression;  // 0: no tag
        uint32_t t4Options;
        uint16_t photometric;  // 0xFFFF: no tag
        uint16_t bits;
        uint16_t fillOrder;
        int32_t expectCompression;
        int32_t expectPhotometric;
        int32_t expectFillOrder;
    };
    // Traced rows: compression 3 gives 2, or 3 when the T4 options value is 1; 8 gives 10, 32773
    // gives 8, 32946 gives 9 and the unknown 99 gives 11. A missing photometric tag gives 2 at 8
    // bits and 0 in the 1-bit row. Photometric 8 becomes 7 and 9 becomes 2, and fill order 3 comes
    // back as 1.
    const Row rows[] = {
        {0, 0, 0xFFFF, 8, 1, 0, 2, 1}, {1, 0, 2, 1, 2, 0, 0, 2},     {2, 0, 0xFFFF, 1, 3, 1, 0, 1},
        {3, 0, 2, 8, 1, 2, 2, 1},      {3, 1, 1, 1, 1, 3, 1, 1},     {4, 0, 5, 1, 1, 4, 5, 1},
        {5, 0, 8, 8, 1, 5, 7, 1},      {6, 0, 6, 8, 1, 6, 6, 1},     {7, 0, 9, 8, 1, 7, 2, 1},
        {8, 0, 2, 1, 1, 10, 2, 1},     {32773, 0, 3, 8, 1, 8, 3, 1}, {32946, 0, 2, 8, 1, 9, 2, 1},
        {99, 0, 2, 8, 1, 11, 2, 1},
    };
    for (const Row& r : rows) {
        Structure s(false);
        // Every row carries a 640 x 480 size and tag 297 as the pair 2, 5. The big-endian
        // structure lets the test check that TiffLittleEndian reports false.
        Entries ifd0 = {s.b.Long(256, {640}),         s.b.Short(257, {480}),
                        s.b.Short(258, {r.bits}),     s.b.Short(266, {r.fillOrder}),
                        s.b.Long(292, {r.t4Options}), s.b.Short(297, {2, 5}),
                        s.b.Bytes(269, 2, "doc\0"sv), s.b.Bytes(285, 2, "page one\0"sv)};
        if (r.compression != 0) {
            ifd0.push_back(s.b.Short(259, {r.compression}));
        }
        if (r.photometric != 0xFFFF) {
            ifd0.push_back(s.b.Short(262, {r.photometric}));
        }
        Decoded d;
        d.Run(s.Build(ifd0));
        const std::string what = std::to_string(r.compression);
        EXPECT_FALSE(d.progress.Aborting) << what;
        EXPECT_EQ(d.params.TiffCompression, r.expectCompression) << what;
        EXPECT_EQ(d.params.TiffPhotometric, r.expectPhotometric) << what;
        EXPECT_EQ(d.params.TiffFillOrder, r.expectFillOrder) << what;
        EXPECT_EQ(d.params.BitsPerSample, r.bits) << what;
        EXPECT_EQ(d.params.Width, 640);
        EXPECT_EQ(d.params.Height, 480);
        EXPECT_EQ(d.params.TiffPageNumber, 2);
        EXPECT_EQ(d.params.TiffPageCount, 5);
        EXPECT_EQ(d.params.TiffDocumentName, "doc\0"sv);  // short strings keep their zero
        // The nine-byte page name lies in a value area and is cut at its zero, unlike the
        // four-byte document name above.
        EXPECT_EQ(d.params.TiffPageName, "page one");
        EXPECT_EQ(d.params.TiffLittleEndian, false);
    }
}

TEST_P(DecoderByteOrder, IptcAndXmpTags) {
    const bool le = GetParam();
    {
        Structure s(le);
        // The test expects two datasets: record 2, dataset 0 first, and the text "abc" second.
        const std::string_view iptc =
            "\x1C\x02\x00\x00\x02\x00\x02\x1C\x02\x05\x00\x03"
            "abc\0"sv;
        const std::vector<uint8_t> bytes = s.Build({
            s.b.Bytes(33723, 7, iptc),
            s.b.Bytes(700, 1, "<x>"),  // 3 bytes: still read at the offset the field holds
        });
        // Put the 3 XMP bytes somewhere else and point the entry there.
        std::vector<uint8_t> withXmp = bytes;
        // The new bytes go at the very end, behind every directory.
        const uint32_t at = static_cast<uint32_t>(withXmp.size());
        withXmp.insert(withXmp.end(), {'<', 'y', '>'});
        // A second builder with the same byte order supplies its PatchU32 for the copied bytes.
        TiffBuilder patch(le);
        patch.Bytes() = withXmp;
        // IFD0 is the last directory: entry 1 is tag 700.
        const uint32_t ifd0 = le ? withXmp[4] | withXmp[5] << 8 : withXmp[6] << 8 | withXmp[7];
        // ifd0 + 2 skips the entry count, + 12 skips entry 0 (tag 33723), and + 8 skips the tag,
        // type and count of entry 1, landing on its value field.
        patch.PatchU32(ifd0 + 2 + 12 + 8, at);
        Decoded d;
        d.params.XmpPacket = "old";
        d.Run(patch.Bytes());
        // The packet comes from the patched offset, so even a three-byte value is not taken from
        // the entry itself. The IPTC list loaded from the file is not marked as changed by the
        // user.
        EXPECT_EQ(d.params.XmpPacket, "<y>");
        ASSERT_EQ(d.params.IptcInfo.Count(), 2);
        EXPECT_EQ(d.params.IptcInfo.RecordOf(0), 2);
        EXPECT_EQ(d.params.IptcInfo.DatasetOf(0), 0);
        EXPECT_EQ(d.params.IptcInfo.TextOf(1), "abc");
        EXPECT_FALSE(d.params.IptcInfo.UserChanged());
    }
    {
        Structure s(le);
        const std::vector<uint8_t> bytes = s.Build({s.b.Bytes(700, 2, "<xmp/>")});
        Decoded d;
        d.params.XmpPacket = "old";
        // Preset IPTC text shows that decoding a structure without tag 33723 empties the list.
        // UserChanged is expected to report true afterwards.
        d.params.IptcInfo.AddText(2, 5, "old");
        d.Run(bytes);
        EXPECT_EQ(d.params.XmpPacket, "");  // ASCII is not a packet type
        EXPECT_EQ(d.params.IptcInfo.Count(), 0);
        EXPECT_TRUE(d.params.IptcInfo.UserChanged());
    }
    {
        // Blocks that run past the stream are cut at its end.
        Structure s(le);
        // A count of 1000 from offset 8 runs far past the end of the stream.
        const std::vector<uint8_t> bytes = s.Build({s.b.Pointer(700, 7, 1000, 8)});
        Decoded d;
        d.Run(bytes);
        EXPECT_EQ(d.params.XmpPacket.size(), bytes.size() - 8);
    }
}

TEST_P(DecoderByteOrder, EmbeddedStructureCountsOffsetsFromItsHeader) {
    const bool le = GetParam();
    Structure s(le);
    const Entries exif = {s.b.Rational(33437, {56, 10})};
    const std::vector<uint8_t> tiff = s.Build({s.b.Bytes(271, 2, "Maker\0"sv)}, &exif);
    // The structure is copied behind 100 zero bytes and decoded from position 100. Its offsets,
    // the EXIF pointer included, still count from its own header.
    std::vector<uint8_t> bytes(100 + tiff.size(), 0);
    std::copy(tiff.begin(), tiff.end(), bytes.begin() + 100);
    Decoded d;
    d.Run(bytes, 100);
    EXPECT_EQ(d.params.Make, "Maker");
    // 56/10 gives 5.6.
    EXPECT_DOUBLE_EQ(d.params.FNumber, 5.6);
}

TEST_P(DecoderByteOrder, MakerNoteOffsetsCountFromTheEmbeddedHeader) {
    const bool le = GetParam();
    Structure s(le);
    // The EXIF directory holds only the note, so the note lands 18 bytes behind it.
    const uint32_t exifAt = (s.b.Size() + 1) & ~1u;
    const uint32_t noteAt = exifAt + 2 + 12 + 4;
    const TiffBuilder& b = s.b;
    std::vector<uint8_t> note = b.U16s({1});
    // The note is a small directory: one entry with tag 1, type 2, count 6 and offset noteAt + 18
    // = 44, followed by a zero link. Its own 2 + 12 + 4 = 18 bytes put "hello\0" exactly at that
    // offset.
    for (const auto& part : {b.U16s({1, 2}), b.U32s({6, noteAt + 18, 0})}) {
        note.insert(note.end(), part.begin(), part.end());
    }
    note.insert(note.end(), {'h', 'e', 'l', 'l', 'o', 0});
    const Entries exif = {
        {37500, 7, static_cast<uint32_t>(note.size()), note},
    };
    const std::vector<uint8_t> tiff = s.Build({}, &exif);
    std::vector<uint8_t> bytes(100 + tiff.size(), 0);
    std::copy(tiff.begin(), tiff.end(), bytes.begin() + 100);
    Decoded d;
    // Decoding from 100 checks that offsets inside the note count from the embedded header, not
    // from the start of the stream.
    d.Run(bytes, 100);
    ASSERT_EQ(d.params.MakerNote.EntryCount(), 1);
    const TMakerNoteEntry& e = d.params.MakerNote.Entries()[0];
    EXPECT_EQ(e.Count, 6u);
    // e.Value is used as an index into the note directory's own bytes.
    const auto data = d.params.MakerNote.Directory().Bytes().subspan(e.Value, 6);
    EXPECT_EQ(std::string(data.begin(), data.end()), "hello\0"sv);
}

TEST_P(DecoderByteOrder, SubImageDirectoryReplacesTheLoadedOne) {
    const bool le = GetParam();
    Structure s(le);
    // The sub-image directory is added before IFD0 and can be reached only through tag 330, not
    // through the chain.
    const uint32_t sub = s.b.AddDirectory({s.b.Long(256, {32}), s.b.Long(257, {16})});
    const std::vector<uint8_t> bytes =
        s.Build({s.b.Long(256, {640}), s.b.Long(257, {480}), s.b.Long(330, {sub})});
    Decoded d;
    // With TiffSubIndex 0 the first sub-image replaces IFD0. The run on whole leaves the index at
    // its default and keeps IFD0's 640.
    d.params.TiffSubIndex = 0;
    d.Run(bytes);
    EXPECT_EQ(d.params.Width, 32);
    EXPECT_EQ(d.params.Height, 16);
    Decoded whole;
    whole.Run(bytes);
    EXPECT_EQ(whole.params.Width, 640);
}

// A JPEG header with just the frame size: SOI, an APP0 and SOF0.
std::string JpegHeader(int width, int height) {
    // Height is written before width, each as two big-endian bytes.
    std::string j = "\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08"s;
    j += static_cast<char>(height >> 8);
    j += static_cast<char>(height & 0xFF);
    j += static_cast<char>(width >> 8);
    j += static_cast<char>(width & 0xFF);
    j += "\x01\x01\x11\x00\xFF\xDA\x00\x02\x12\x34\xFF\xD9"s;
    return j;
}

TEST(Decoder, ThumbnailJpegLocationAndSize) {
    const std::string jpeg = JpegHeader(160, 120);
    const std::vector<uint8_t> bytes = [&] {
        std::vector<uint8_t> v(10, 0);
        v.insert(v.end(), jpeg.begin(), jpeg.end());
        v.insert(v.end(), {1, 2, 3});
        return v;
    }();
    // Found at offset 10, the image ends with the header's last byte; the trailing 1, 2, 3 are not
    // included.
    const auto found = JpegImageAt(bytes, 10);
    EXPECT_EQ(std::string(found.begin(), found.end()), jpeg);
    // An offset at the end of the data, or a negative offset, gives an empty span.
    EXPECT_TRUE(JpegImageAt(bytes, static_cast<int64_t>(bytes.size())).empty());
    EXPECT_TRUE(JpegImageAt(bytes, -1).empty());

    struct Row {
        std::string data;
        int width;  // 0: no size
        int height;
    };
    // Rows with width 0 expect no size: a scan before any frame, a segment that runs past the
    // data, a frame header cut short, and data that is not JPEG.
    const Row rows[] = {
        {JpegHeader(160, 120), 160, 120},
        {JpegHeader(401, 300), 401, 300},
        {"\xFF\xD8\xFF\xFF\xC2\x00\x0B\x08\x00\x10\x00\x20\x01"s, 32,
         16},  // fill byte, progressive
        {"\xFF\xD8\xFF\xDA\x00\x02"s, 0, 0},
        {"\xFF\xD8\xFF\xE0\xFF\xFF"s, 0, 0},  // a segment longer than the data
        {"\xFF\xD8\xFF\xC0\x00\x0B\x08\x00"s, 0, 0},
        {"GIF89a"s, 0, 0},
    };
    for (const Row& r : rows) {
        const std::vector<uint8_t> data(r.data.begin(), r.data.end());
        const auto size = JpegFrameSizeOf(data);
        if (r.width == 0) {
            EXPECT_FALSE(size);
        } else {
            ASSERT_TRUE(size);
            EXPECT_EQ(size->Width, r.width);
            EXPECT_EQ(size->Height, r.height);
        }
    }
}

TEST_P(DecoderByteOrder, ThumbnailModeRefusesWhatItCannotTake) {
    const bool le = GetParam();
    struct Row {
        const char* what;
        int declaredWidth;  // 0: no tags 256/257
        int jpegWidth;
        bool jpegCompressed;
    };
    // 401 lies over the limit and 160 within it.
    const Row rows[] = {
        {"declared over the limit", 401, 160, true},
        {"JPEG over the limit, no declared size", 0, 401, true},
        {"no size and not JPEG", 0, 160, false},
        // Within the limit it reaches the JPEG reader, which does not decode yet.
        {"within the limit", 0, 160, true},
    };
    for (const Row& r : rows) {
        Structure s(le);
        const std::string jpeg = JpegHeader(r.jpegWidth, 120);
        // The JPEG goes right behind the 8-byte header, before any directory. AddDirectory pads
        // after it to an even offset.
        const uint32_t at = s.b.Size();
        s.b.Bytes().insert(s.b.Bytes().end(), jpeg.begin(), jpeg.end());
        // Tags 513 and 514 give the JPEG's offset and length. Compression 6 marks it as JPEG and 5
        // as not.
        Entries ifd1 = {s.b.Long(513, {at}), s.b.Long(514, {static_cast<uint32_t>(jpeg.size())})};
        if (r.jpegCompressed) {
            ifd1.push_back(s.b.Short(259, {6}));
        } else {
            ifd1.push_back(s.b.Short(259, {5}));
        }
        if (r.declaredWidth != 0) {
            ifd1.push_back(s.b.Long(256, {static_cast<uint32_t>(r.declaredWidth)}));
            ifd1.push_back(s.b.Long(257, {300}));
        }
        const uint32_t ifd1At = s.b.AddDirectory(ifd1);
        // IFD0 holds only an orientation and links to IFD1, so the chain counts two directories.
        const uint32_t ifd0At = s.b.AddDirectory({s.b.Short(274, {1})}, ifd1At);
        s.b.PatchU32(4, ifd0At);
        Decoded d;
        // Load index 1 in thumbnail mode with full decoding (paramsOnly false) targets IFD1, and
        // every row is expected to abort.
        d.params.SetLoadIndex(1);
        d.Run(s.b.Bytes(), 0, false, true);
        EXPECT_EQ(d.imageCount, 2) << r.what;
        EXPECT_TRUE(d.progress.Aborting) << r.what;
    }
}

TEST_P(DecoderByteOrder, ExifDirectoryLoopsEnd) {
    const bool le = GetParam();
    Structure s(le);
    const uint32_t exifAt = s.b.AddDirectory({s.b.Rational(33437, {4, 1})});
    // Both the EXIF directory and IFD0 name themselves as the next directory.
    s.b.Link(exifAt, exifAt);
    const uint32_t ifd0 = s.b.AddDirectory({s.b.Long(34665, {exifAt})});
    s.b.Link(ifd0, ifd0);
    s.b.PatchU32(4, ifd0);
    Decoded d;
    d.Run(s.b.Bytes());
    // The loops end: 4/1 is read once, and the self-linked IFD0 counts as one image.
    EXPECT_DOUBLE_EQ(d.params.FNumber, 4);
    EXPECT_EQ(d.imageCount, 1);
}

}  // namespace
}  // namespace kn
