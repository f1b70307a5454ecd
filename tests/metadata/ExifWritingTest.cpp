/*
 * Checks the EXIF block that BuildExifBlock writes from a TImageParams record. One record is
 * compared byte for byte; the other tests parse the block back with WrittenTiff and inspect its
 * IFD0, EXIF and GPS directories. A table test sets up one record per row and checks one entry's
 * presence, TIFF type, count and value. Further tests check which GPS fields are written, that
 * every field of kExifFields gets its row's type, and where value areas and directories fall. Each
 * record sets HasExif first, and each parsed block comes from BuildTiff.
 */
#include "metadata/ExifWriting.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string_view>

#include "metadata/ExifBlock.h"
#include "metadata/ExifFields.h"
#include "tests/metadata/ExifRecords.h"
#include "tests/metadata/WrittenTiff.h"

namespace kn {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Passing false leaves out the six-byte "Exif" prefix that the byte-for-byte test gets with true,
// so offsets in the result count from the TIFF header at byte 0.
std::vector<uint8_t> BuildTiff(TImageParams& params) {
    std::vector<uint8_t> block;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void; a failed build still returns whatever is in the block.
    EXPECT_TRUE(BuildExifBlock(params, block, false));
    return block;
}

// With only Make set, the block is the smallest the writer produces. The EXIF directory comes
// right after the header at 8 and takes 2 + 2·12 + 4 = 30 bytes, which puts IFD0 at 38.
// XResolution 0 is left out, while Orientation 1 and ResolutionUnit 2 are still written.
TEST(ExifWriting, SmallestRecordByteForByte) {
    TImageParams params;
    params.HasExif = true;
    params.Make = "abc";
    std::vector<uint8_t> block;
    ASSERT_TRUE(BuildExifBlock(params, block, true));
    const std::vector<uint8_t> expected = {
        'E',  'x',  'i', 'f', 0,  0,                            // prefix
        'I',  'I',  42,  0,   38, 0, 0, 0,                      // header, IFD0 at 38
        2,    0,                                                // EXIF directory at 8
        0x00, 0x90, 7,   0,   4,  0, 0, 0, '0', '2', '3', '0',  // 36864, UNDEFINED, the default
        0x01, 0x91, 7,   0,   4,  0, 0, 0, 1,   2,   3,   0,    // 37121 ComponentsConfiguration
        0,    0,    0,   0,                                     // no next directory
        4,    0,                                                // IFD0
        0x0F, 0x01, 2,   0,   3,  0, 0, 0, 'a', 'b', 'c', 0,    // 271 Make, in the entry
        0x12, 0x01, 3,   0,   1,  0, 0, 0, 1,   0,   0,   0,    // 274 Orientation 1
        0x28, 0x01, 3,   0,   1,  0, 0, 0, 2,   0,   0,   0,    // 296 ResolutionUnit 2
        0x69, 0x87, 4,   0,   1,  0, 0, 0, 8,   0,   0,   0,    // 34665 EXIF pointer
        0,    0,    0,   0,                                     // no IFD1
    };
    EXPECT_EQ(block, expected);

    // "0221" fills the 4-byte entry itself. Its bytes 0x30 0x32 0x32 0x31, read as a little-endian
    // LONG, give 0x31323230. The EXIF directory still holds only the two tags of the smallest
    // record.
    params.ExifVersion = "0221";
    test::WrittenTiff tiff(BuildTiff(params));
    EXPECT_EQ(tiff.Tags(tiff.exif), (std::vector<uint16_t>{36864, 37121}));
    EXPECT_EQ(tiff.Entry(tiff.exif, 36864)->Count, 4u);
    EXPECT_EQ(tiff.Entry(tiff.exif, 36864)->Value, 0x31323230u);  // "0221" in the entry
}

using RecordSetup = std::function<void(TImageParams&)>;

// Selects which parsed directory a table row looks up its tag in.
enum class Dir { Ifd0, Exif, Gps };

// Which tags are written when: each row sets up a record and names one entry it must (or must
// not) produce.
TEST(ExifWriting, WhichTagsAreWrittenWhen) {
    // The fields after present default to 0. A value of 0 means the value is not checked, so rows
    // such as "rating 0" or "exposure mode 0" check only type and count.
    const struct {
        const char* name;
        RecordSetup setup;
        Dir dir;
        uint16_t tag;
        bool present;
        uint16_t type = 0;
        uint32_t count = 0;
        double value = 0;  // integer value, fraction, or 0 for no check
    } rows[] = {
        {"resolution 0 is not written", [](auto& p) { p.XResolution = 0; }, Dir::Ifd0, 282, false},
        {"resolution 72", [](auto& p) { p.XResolution = 72; }, Dir::Ifd0, 282, true, kTiffRational,
         1, 72},
        {"resolution unit 3 still writes 2", [](auto& p) { p.ResolutionUnit = 3; }, Dir::Ifd0, 296,
         true, kTiffShort, 1, 2},
        {"orientation from the TIFF setting", [](auto& p) { p.SetTiffOrientation(6); }, Dir::Ifd0,
         274, true, kTiffShort, 1, 6},
        {"positioning -1", [](auto& p) { p.YCbCrPositioning = -1; }, Dir::Ifd0, 531, false},
        {"positioning 1", [](auto& p) { p.YCbCrPositioning = 1; }, Dir::Ifd0, 531, true, kTiffShort,
         1, 1},
        {"rating -1", [](auto& p) { p.Rating = -1; }, Dir::Ifd0, 18246, false},
        {"rating 0", [](auto& p) { p.Rating = 0; }, Dir::Ifd0, 18246, true, kTiffShort, 1, 0},
        {"white point with one value", [](auto& p) { p.WhitePoint[1] = 0.5; }, Dir::Ifd0, 318, true,
         kTiffRational, 2},
        {"chromaticities all absent", [](auto&) {}, Dir::Ifd0, 319, false},
        {"XP title", [](auto& p) { p.XPTitle = u"Заголовок"; }, Dir::Ifd0, 40091, true, kTiffByte,
         20},
        {"ISO 100, 0",
         [](auto& p) {
             // A second rating of 0 is dropped: one SHORT, 100.
             p.ISOSpeedRatings = {100, 0};
         },
         Dir::Exif, 34855, true, kTiffShort, 1, 100},
        {"ISO 100, 200",
         [](auto& p) {
             // Both ratings are non-zero, so both are written: count 2, with the first item 100.
             p.ISOSpeedRatings = {100, 200};
         },
         Dir::Exif, 34855, true, kTiffShort, 2, 100},
        {"ISO 0, 200",
         [](auto& p) {
             // A zero first rating still gives two items. The value is left unchecked because the
             // expected first item would be 0.
             p.ISOSpeedRatings = {0, 200};
         },
         Dir::Exif, 34855, true, kTiffShort, 2},
        {"ISO 0, 0", [](auto&) {}, Dir::Exif, 34855, false},
        {"exposure time not in the set", [](auto& p) { p.ExposureTime = 1.0 / 60; }, Dir::Exif,
         33434, false},
        {"exposure time through its setter", [](auto& p) { p.SetExposureTime(1.0 / 60); },
         Dir::Exif, 33434, true, kTiffRational, 1, 1.0 / 60},
        {"shutter speed is signed", [](auto& p) { p.SetShutterSpeedValue(-2.5); }, Dir::Exif, 37377,
         true, kTiffSRational, 1, -2.5},
        {"brightness is signed", [](auto& p) { p.SetBrightnessValue(-1); }, Dir::Exif, 37379, true,
         kTiffSRational, 1, -1},
        {"exposure bias is signed", [](auto& p) { p.SetExposureBiasValue(-0.7); }, Dir::Exif, 37380,
         true, kTiffSRational, 1, -0.7},
        {"aperture stays unsigned", [](auto& p) { p.SetApertureValue(4); }, Dir::Exif, 37378, true,
         kTiffRational, 1, 4},
        {"pixel width as SHORT", [](auto& p) { p.SetPixelXDimension(640); }, Dir::Exif, 40962, true,
         kTiffShort, 1, 640},
        {"pixel width above 65535 as LONG", [](auto& p) { p.SetPixelXDimension(70000); }, Dir::Exif,
         40962, true, kTiffLong, 1, 70000},
        {"pixel height above 65535 as LONG", [](auto& p) { p.SetPixelYDimension(65536); },
         Dir::Exif, 40963, true, kTiffLong, 1, 65536},
        {"pixel width not in the set", [](auto& p) { p.PixelXDimension = 640; }, Dir::Exif, 40962,
         false},
        {"metering mode", [](auto& p) { p.SetMeteringMode(5); }, Dir::Exif, 37383, true, kTiffShort,
         1, 5},
        {"file source", [](auto& p) { p.SetFileSource(3); }, Dir::Exif, 41728, true, kTiffUndefined,
         1, 3},
        {"scene type", [](auto& p) { p.SetSceneType(1); }, Dir::Exif, 41729, true, kTiffUndefined,
         1, 1},
        {"typed version too long for the entry", [](auto& p) { p.ExifVersion = "02300"; },
         Dir::Exif, 36864, true, kTiffUndefined, 5},
        {"FlashPix version empty", [](auto&) {}, Dir::Exif, 40960, false},
        {"FlashPix version", [](auto& p) { p.FlashPixVersion = "0100"; }, Dir::Exif, 40960, true,
         kTiffUndefined, 4},
        {"exposure mode -1", [](auto& p) { p.ExposureMode = -1; }, Dir::Exif, 41986, false},
        {"exposure mode 0", [](auto& p) { p.ExposureMode = 0; }, Dir::Exif, 41986, true, kTiffShort,
         1, 0},
        {"zoom -1", [](auto& p) { p.DigitalZoomRatio = -1; }, Dir::Exif, 41988, false},
        {"zoom 2", [](auto& p) { p.DigitalZoomRatio = 2; }, Dir::Exif, 41988, true, kTiffRational,
         1, 2},
        {"sharpness", [](auto& p) { p.Sharpness = 2; }, Dir::Exif, 41994, true, kTiffShort, 1, 2},
        {"unique id", [](auto& p) { p.ImageUniqueID = "0123456789abcdef"; }, Dir::Exif, 42016, true,
         kTiffAscii, 17},
        {"no comment", [](auto& p) { p.UserCommentCode = "ASCII\0\0\0"s; }, Dir::Exif, 37510,
         false},
        {"comment", [](auto& p) { p.UserComment = u"note"; }, Dir::Exif, 37510, true,
         kTiffUndefined, 18},
        {"no GPS without a GPS field", [](auto& p) { p.GPSAltitudeRef = "0"; }, Dir::Ifd0, 34853,
         false},
        {"GPS without a version", [](auto& p) { p.GPSLatitudeRef = "N"; }, Dir::Ifd0, 34853, true,
         kTiffLong, 1},
        {"no version added", [](auto& p) { p.GPSLatitudeRef = "N"; }, Dir::Gps, 0, false},
        {"GPS pointer", [](auto& p) { p.GPSVersionID = "2.2.0.0"; }, Dir::Ifd0, 34853, true,
         kTiffLong, 1},
        {"altitude reference 1",
         [](auto& p) {
             // A version is set so that the GPS directory is written at all.
             p.GPSVersionID = "2.2.0.0";
             p.GPSAltitudeRef = "1";
         },
         Dir::Gps, 5, true, kTiffByte, 1, 1},
        {"altitude reference not a number",
         [](auto& p) {
             p.GPSVersionID = "2.2.0.0";
             // A reference that does not parse as a number is still written as one BYTE. Only its
             // type and count are checked, since the row's value is 0.
             p.GPSAltitudeRef = "x1";
         },
         Dir::Gps, 5, true, kTiffByte, 1, 0},
        {"five version parts go to a value area", [](auto& p) { p.GPSVersionID = "2.2.0.0.1"; },
         Dir::Gps, 0, true, kTiffByte, 5},
        {"a reference read with its zero keeps it",
         [](auto& p) {
             p.GPSVersionID = "2.2.0.0";
             // The stored trailing zero counts, so the ASCII entry has count 2 instead of the 1
             // that "N" alone would give.
             p.GPSLatitudeRef = "N\0"s;
         },
         Dir::Gps, 1, true, kTiffAscii, 2},
        {"satellites empty", [](auto& p) { p.GPSVersionID = "2.2.0.0"; }, Dir::Gps, 8, false},
        {"map datum",
         [](auto& p) {
             p.GPSVersionID = "2.2.0.0";
             p.GPSMapDatum = "WGS-84";
         },
         Dir::Gps, 18, true, kTiffAscii, 7},
    };
    for (const auto& r : rows) {
        // Each row starts from a fresh record, so no setting carries over into the next row.
        TImageParams params;
        params.HasExif = true;
        r.setup(params);
        test::WrittenTiff tiff(BuildTiff(params));
        const TTIFFDirectory& dir = r.dir == Dir::Ifd0   ? tiff.ifd0
                                    : r.dir == Dir::Exif ? tiff.exif
                                                         : tiff.gps;
        const auto entry = test::WrittenTiff::Entry(dir, r.tag);
        // ASSERT ends the whole test at the first row whose entry presence is wrong; later rows
        // then do not run.
        ASSERT_EQ(entry.has_value(), r.present) << r.name;
        if (!r.present) {
            continue;
        }
        EXPECT_EQ(entry->Type, r.type) << r.name;
        EXPECT_EQ(entry->Count, r.count) << r.name;
        if (r.value != 0) {
            // Rationals are read as fractions. SHORT and LONG are read by their first item, so the
            // two-item ISO row gives 100. BYTE and UNDEFINED entries go through ReadTiffInteger.
            // The -12345 argument is far from every expected value, so it cannot match one by
            // chance.
            const double got = r.type == kTiffRational || r.type == kTiffSRational
                                   ? ReadTiffRational(dir, r.tag, -12345)
                               : r.type == kTiffShort || r.type == kTiffLong
                                   ? ReadTiffIntegerItem(dir, r.tag, 0, -12345)
                                   : ReadTiffInteger(dir, r.tag, -12345);
            // The tolerance covers rationals that only approximate their value, such as 1/60 or
            // -0.7.
            EXPECT_NEAR(got, r.value, 1e-9) << r.name;
        }
    }
}

// The GPS directory holds the fields that are present: those holding values, and those whose
// tags were read (even at a value that reads as absent, such as a latitude of 0).
TEST(ExifWriting, GpsDirectoryHoldsThePresentFieldsOnly) {
    TImageParams params;
    params.HasExif = true;
    params.GPSVersionID = "2.2.0.0";
    params.GPSDestLatitudeRef = "S";
    params.GPSDestLongitudeRef = "E";
    // The first block writes only tags 0, 19 and 21: a reference of "0" with nothing marked as
    // read is not written.
    params.GPSAltitudeRef = "0";  // what the reader keeps for a missing reference
    {
        // The scope ends the first parse before the second WrittenTiff, which reuses the name, is
        // built.
        test::WrittenTiff tiff(BuildTiff(params));
        EXPECT_EQ(tiff.Tags(tiff.gps), (std::vector<uint16_t>{0, 19, 21}));
        std::string text;
        ReadTiffInEntryString(tiff.gps, 0, text);
        EXPECT_EQ(text, "\2\2\0\0"sv);
        ReadTiffInEntryString(tiff.gps, 19, text);
        EXPECT_EQ(text, "S");
        ReadTiffInEntryString(tiff.gps, 21, text);
        EXPECT_EQ(text, "E");
    }
    // Marking tags 2 and 5 as read makes them written, although latitude holds zeros and the
    // altitude reference is "0".
    params.GpsTagSet = {2, 5};
    test::WrittenTiff tiff(BuildTiff(params));
    EXPECT_EQ(tiff.Tags(tiff.gps), (std::vector<uint16_t>{0, 2, 5, 19, 21}));
    EXPECT_EQ(ReadTiffInteger(tiff.gps, 5, -1), 0);
    // The latitude area holds three RATIONALs of 8 bytes each, every one 0/1: numerator 0,
    // denominator 1.
    EXPECT_EQ(tiff.Area(*tiff.Entry(tiff.gps, 2), 24),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                    1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

// Every field, holding a value, is written with the TIFF type of its row, and the value areas
// follow one another in the order the writer has always built them, so blocks built afresh keep
// their bytes.
TEST(ExifWriting, EveryFieldAsItsRowSays) {
    TImageParams params;
    params.HasExif = true;
    // FillExifFields gives every field a value through its reference but leaves ExifTagSet
    // untouched. The loop below marks the optional fields so that they are written.
    test::FillExifFields(params, 0);
    for (const TExifField& field : kExifFields) {
        if (field.Optional()) {
            params.ExifTagSet.push_back(field.Tag);
        }
    }
    // These replace the name-plus-number text that FillExifFields put into these fields with
    // values of their usual form.
    params.ExifVersion = "0230";
    params.FlashPixVersion = "0100";
    params.GPSVersionID = "2.2.0.0";
    params.UserCommentCode = std::string("UNICODE\0", 8);
    test::WrittenTiff tiff(BuildTiff(params));

    std::map<uint32_t, uint16_t> areas;  // offset -> tag, of the entries with a value area
    for (const TExifField& field : kExifFields) {
        if (field.Form == TExifForm::CommentCode) {
            continue;  // written with the comment
        }
        const TTIFFDirectory& dir = field.Directory == TExifDirectory::Ifd0   ? tiff.ifd0
                                    : field.Directory == TExifDirectory::Exif ? tiff.exif
                                                                              : tiff.gps;
        const auto entry = test::WrittenTiff::Entry(dir, field.Tag);
        ASSERT_TRUE(entry.has_value()) << field.Name;
        EXPECT_EQ(entry->Type, field.Type) << field.Name;
        // The product is widened to 64 bits so that a large count cannot overflow. Above 4 bytes
        // the entry's Value is the offset of its area, and keying the map by offset sorts the tags
        // by position in the block.
        if (uint64_t{TiffTypeSize(entry->Type)} * entry->Count > 4) {
            areas[entry->Value] = field.Tag;
        }
    }
    std::vector<uint16_t> order;
    for (const auto& [offset, tag] : areas) {
        order.push_back(tag);
    }
    // The order is not sorted by tag: for example, 315 comes after 40095, and 37510 comes before
    // 37500. Sorting this list would break the comparison.
    const std::vector<uint16_t> expected = {
        // IFD0
        270, 282, 283, 305, 40091, 40092, 40093, 40094, 40095, 315, 271, 272, 306, 318, 319, 529,
        532, 33432,
        // EXIF
        33434, 33437, 36867, 36868, 37122, 37377, 37378, 37379, 37380, 37381, 37382, 37386, 37520,
        37521, 37522, 40964, 41486, 41487, 41493, 41988, 42016, 37510, 37500,
        // GPS (the references are longer than 4 bytes here)
        1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
        29};
    EXPECT_EQ(order, expected);
}

// Value areas follow one another in building order; each directory follows its own areas.
TEST(ExifWriting, LayoutOrder) {
    TImageParams params;
    params.HasExif = true;
    params.ImageDescription = "a description";
    params.Copyright = "a copyright";
    params.SetExposureTime(0.01);
    params.ImageUniqueID = "an image id";
    params.GPSVersionID = "2.2.0.0";
    params.GPSLatitude = {1, 2, 3};
    params.GPSDateStamp = "2020:01:01";
    const std::vector<uint8_t> block = BuildTiff(params);
    test::WrittenTiff tiff(block);
    // The expected order is IFD0's areas, the EXIF areas, the EXIF directory (34665's value), the
    // GPS areas, the GPS directory (34853's value), and finally IFD0.
    const uint32_t positions[] = {
        tiff.Entry(tiff.ifd0, 270)->Value,
        tiff.Entry(tiff.ifd0, 33432)->Value,
        tiff.Entry(tiff.exif, 33434)->Value,
        tiff.Entry(tiff.exif, 42016)->Value,
        tiff.Entry(tiff.ifd0, 34665)->Value,
        tiff.Entry(tiff.gps, 2)->Value,
        tiff.Entry(tiff.gps, 29)->Value,
        tiff.Entry(tiff.ifd0, 34853)->Value,
        tiff.ifd0Offset,
    };
    // The first IFD0 area, the 14-byte description, starts right after the 8-byte header.
    EXPECT_EQ(positions[0], 8u);
    for (size_t i = 0; i < std::size(positions); ++i) {
        // Every position must be even. For example, the 11-byte date stamp "2020:01:01" plus its
        // zero needs one pad byte before the GPS directory that follows it.
        EXPECT_EQ(positions[i] % 2, 0u) << i;
        if (i > 0) {
            EXPECT_LT(positions[i - 1], positions[i]) << i;
        }
    }
    // IFD0 is the last thing in the block. The block ends with its 2-byte count, 12 bytes per
    // entry and the 4-byte next offset; for the smallest record this is 38 + 2 + 48 + 4 = 92 bytes
    // without the prefix.
    EXPECT_EQ(block.size(), tiff.ifd0Offset + 2 + 12 * tiff.ifd0.Entries.size() + 4);
}

}  // namespace
}  // namespace kn
