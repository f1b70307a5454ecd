#include "metadata/ExifBlock.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "metadata/ByteSpanReader.h"
#include "metadata/JpegMarkerList.h"
#include "platform/bitmap/Geometry.h"
#include "tests/metadata/ExifRecords.h"
#include "tests/metadata/TiffBuilder.h"
#include "tests/metadata/WrittenTiff.h"

namespace kn {
namespace {

using namespace std::string_view_literals;

std::vector<uint8_t> WithPrefix(const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), tiff.begin(), tiff.end());
    return block;
}

std::vector<uint8_t> Build(TImageParams& params, bool withPrefix = true) {
    std::vector<uint8_t> block;
    EXPECT_TRUE(BuildExifBlock(params, block, withPrefix));
    return block;
}

std::span<const uint8_t> TiffPart(const std::vector<uint8_t>& block) {
    return std::span<const uint8_t>(block).subspan(6);
}

bool Load(const std::vector<uint8_t>& block, TImageParams& params) {
    return LoadExifBlock(block.data(), block.size(), params);
}

TEST(ExifBlock, PayloadsThatAreNotExifChangeNothing) {
    for (const std::string_view payload :
         {""sv, "Exif"sv, "Exig\0\0II*\0"sv, "http://ns.adobe.com/xap/1.0/\0<x/>"sv}) {
        TImageParams params;
        params.Make = "kept";
        EXPECT_FALSE(LoadExifBlock(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                                   params));
        EXPECT_EQ(params.Make, "kept");
        EXPECT_FALSE(params.HasExif);
        EXPECT_EQ(params.ExifThumbnail, nullptr);
    }
}

// A structure the reader refuses still counts as EXIF: absent values, HasExif, no thumbnail.
TEST(ExifBlock, RefusedStructureStillLoads) {
    for (const std::string_view payload : {"Exif\0\0XX*\0\0\0\0\0"sv, "Exif\0"sv, "Exif\0\0II"sv}) {
        TImageParams params;
        params.Make = "replaced";
        params.SetFNumber(2.8);
        EXPECT_TRUE(LoadExifBlock(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                                  params));
        EXPECT_TRUE(params.HasExif);
        EXPECT_EQ(params.Make, "");
        EXPECT_EQ(params.FNumber, -1);
        EXPECT_TRUE(params.ExifTagSet.empty());
        ASSERT_NE(params.ExifThumbnail, nullptr);
        EXPECT_TRUE(params.ExifThumbnail->Empty());
    }
}

TEST(ExifBlock, BothByteOrdersLoadAlike) {
    std::vector<std::vector<uint8_t>> built;
    for (const bool le : {true, false}) {
        test::TiffBuilder b(le);
        const uint32_t exif = b.AddDirectory({
            b.Rational(33437, {28, 10}),
            b.Bytes(41728, kTiffUndefined, "\3"),
            b.Short(34855, {100, 200}),
        });
        const uint32_t gps = b.AddDirectory({
            b.Bytes(0, kTiffByte, "\2\2\0\0"sv),
            b.Bytes(19, kTiffAscii, "S\0"sv),
            b.Bytes(21, kTiffAscii, "E\0"sv),
            b.Rational(2, {59, 1, 56, 1, 1250, 100}),
        });
        const uint32_t ifd0 = b.AddDirectory({
            b.Bytes(271, kTiffAscii, "Make\0"sv),
            b.Rational(282, {29972, 100}),
            b.Short(274, {6}),
            b.Long(34665, {exif}),
            b.Long(34853, {gps}),
        });
        b.PatchU32(4, ifd0);
        TImageParams params;
        ASSERT_TRUE(Load(WithPrefix(b.Bytes()), params)) << le;
        EXPECT_TRUE(params.HasExif);
        EXPECT_EQ(params.Make, "Make");
        EXPECT_EQ(params.FNumber, 2.8);
        EXPECT_EQ(params.ExifTagSet, (std::vector<uint16_t>{33437, 41728}));
        EXPECT_EQ(params.FileSource, 3);
        EXPECT_EQ(params.ISOSpeedRatings, (std::array<int32_t, 2>{100, 200}));
        EXPECT_EQ(params.GPSVersionID, "2.2.0.0");
        EXPECT_EQ(params.GPSDestLatitudeRef, "S\0"sv);
        EXPECT_EQ(params.GPSDestLongitudeRef, "E\0"sv);
        EXPECT_EQ(params.GPSLatitude[2], 12.5);
        EXPECT_EQ(params.Orientation, 6);
        EXPECT_EQ(params.TiffOrientation, 6);
        // The DPI is the resolution truncated until the JPEG reader settles it.
        EXPECT_EQ(params.XResolution, 299.72);
        EXPECT_EQ(params.DpiX, 299);
        ASSERT_NE(params.ExifThumbnail, nullptr);
        EXPECT_TRUE(params.ExifThumbnail->Empty());
        // Unchanged, the block is written back as it was loaded, in its own byte order.
        EXPECT_EQ(Build(params), WithPrefix(b.Bytes())) << le;
        params.ExifOrigin.reset();
        built.push_back(Build(params));
    }
    // Built afresh from the fields, whatever order the source had, the block is the same
    // little-endian one.
    EXPECT_EQ(built[0], built[1]);
    EXPECT_EQ(std::vector<uint8_t>(built[0].begin() + 6, built[0].begin() + 10),
              (std::vector<uint8_t>{'I', 'I', 42, 0}));
}

// build -> load -> build gives the same bytes: every value the writer puts down, the reader
// takes back as it was.
TEST(ExifBlock, FixedPointWithoutThumbnail) {
    TImageParams first;
    test::FillExifRecord(first);
    ASSERT_GT(first.MakerNote.EntryCount(), 0);
    const std::vector<uint8_t> block = Build(first);
    test::WrittenTiff tiff(TiffPart(block));
    ASSERT_NE(test::WrittenTiff::Entry(tiff.exif, 37500), std::nullopt);
    ASSERT_NE(test::WrittenTiff::Entry(tiff.exif, 37510), std::nullopt);
    // The GPS fields that hold values, and only those.
    EXPECT_EQ(tiff.Tags(tiff.gps), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 29}));

    // What was written reads back as the record held it, but for what the format itself
    // changes.
    TImageParams second;
    ASSERT_TRUE(Load(block, second));
    test::ExpectSameExifFields(first, second,
                               {"ResolutionUnit", "ExposureBiasValue", "UserComment"});
    EXPECT_EQ(first.ResolutionUnit, 0);  // the writer holds the resolutions per inch
    EXPECT_EQ(second.ResolutionUnit, 2);
    // A third as the nearest fraction within the writer's tolerance.
    EXPECT_NEAR(second.ExposureBiasValue, first.ExposureBiasValue, 5e-9);
    EXPECT_EQ(second.UserComment, first.UserComment + u'\0');  // the stored closing zero
    EXPECT_EQ(Build(second), block);
    // Built afresh from the loaded fields too.
    second.ExifOrigin.reset();
    EXPECT_EQ(Build(second), block);
    EXPECT_EQ(second.UserComment, u"Утро\0"sv);  // the reader keeps the closing zero

    TImageParams third;
    ASSERT_TRUE(Load(block, third));
    test::ExpectSameExifFields(second, third);
}

TEST(ExifBlock, FixedPointWithThumbnail) {
    TImageParams first;
    test::FillExifRecord(first);
    first.ExifThumbnail = std::make_unique<TImageBitmap>(test::GradientPicture(160, 120));
    std::vector<uint8_t> block = Build(first);
    test::WrittenTiff tiff(TiffPart(block));
    EXPECT_EQ(tiff.directoryCount, 2);
    EXPECT_EQ(tiff.ifd0Next % 2, 0u);

    TImageParams previous;
    ASSERT_TRUE(Load(block, previous));
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(previous.ExifThumbnail, nullptr);
        EXPECT_EQ(previous.ExifThumbnail->Width(), 160) << round;
        EXPECT_EQ(previous.ExifThumbnail->Height(), 120) << round;
        TImageParams next;
        ASSERT_TRUE(Load(Build(previous), next));
        test::ExpectSameExifFields(previous, next);
        previous.CopyAllFrom(next);
    }
}

TEST(ExifBlock, ThumbnailDirectory) {
    TImageParams params;
    params.HasExif = true;
    TImageBitmap red(160, 120, TPixelFormat::Rgb24);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            red.SetPixel(x, y, {200, 20, 30});
        }
    }
    params.ExifThumbnail = std::make_unique<TImageBitmap>(std::move(red));
    const std::vector<uint8_t> block = Build(params, false);
    test::WrittenTiff tiff(block);
    // As EXIF has a JPEG thumbnail's directory: no strip, size or colour tags, which readers
    // take for a picture of another kind, and the resolution EXIF asks for there.
    const std::vector<uint16_t> tags = {259, 282, 283, 296, 513, 514};
    EXPECT_EQ(tiff.Tags(tiff.ifd1), tags);
    const auto& d = tiff.ifd1;
    EXPECT_EQ(ReadTiffInteger(d, 259, 0), 6);
    EXPECT_EQ(ReadTiffRational(d, 282, -1), 72);
    EXPECT_EQ(ReadTiffRational(d, 283, -1), 72);
    EXPECT_EQ(ReadTiffInteger(d, 296, 0), 2);
    const uint32_t jpegAt = ReadTiffInteger(d, 513, 0);
    const uint32_t jpegLength = ReadTiffInteger(d, 514, 0);
    EXPECT_EQ(jpegAt % 2, 0u);
    EXPECT_GT(jpegAt, tiff.Entry(d, 283)->Value);
    ASSERT_LE(jpegAt + jpegLength, block.size());
    EXPECT_EQ(block[jpegAt], 0xFF);
    EXPECT_EQ(block[jpegAt + 1], 0xD8);
    EXPECT_EQ(block[jpegAt + jpegLength - 2], 0xFF);
    EXPECT_EQ(block[jpegAt + jpegLength - 1], 0xD9);
    // IFD1 follows its JPEG data.
    EXPECT_GE(tiff.ifd0Next, jpegAt + jpegLength);

    TImageParams loaded;
    ASSERT_TRUE(Load(WithPrefix(block), loaded));
    ASSERT_EQ(loaded.ExifThumbnail->Width(), 160);
    const TRgba pixel = loaded.ExifThumbnail->PixelAt(80, 60);
    EXPECT_NEAR(pixel.r, 200, 6);
    EXPECT_NEAR(pixel.g, 20, 6);
    EXPECT_NEAR(pixel.b, 30, 6);

    // A thumbnail that exists but is empty writes no IFD1.
    params.ExifThumbnail->Clear();
    EXPECT_EQ(test::WrittenTiff(Build(params, false)).ifd0Next, 0u);
}

// The thumbnail stays in the record as stored: turning it upright by the orientation is for
// whoever shows it, so repeated loads and saves never turn it.
TEST(ExifBlock, ThumbnailIsKeptAsStored) {
    for (const int orientation : {5, 6, 7, 8}) {
        TImageParams params;
        params.HasExif = true;
        params.SetOrientation(orientation);
        params.ExifThumbnail = std::make_unique<TImageBitmap>(test::GradientPicture(160, 120));
        for (int round = 0; round < 3; ++round) {
            TImageParams loaded;
            ASSERT_TRUE(Load(Build(params), loaded));
            EXPECT_EQ(loaded.Orientation, orientation);
            ASSERT_NE(loaded.ExifThumbnail, nullptr);
            EXPECT_EQ(loaded.ExifThumbnail->Width(), 160) << orientation << " " << round;
            EXPECT_EQ(loaded.ExifThumbnail->Height(), 120) << orientation << " " << round;
            // Still the gradient as stored: red grows to the right.
            EXPECT_LT(loaded.ExifThumbnail->PixelAt(5, 60).r,
                      loaded.ExifThumbnail->PixelAt(150, 60).r);
            params.CopyAllFrom(loaded);
        }
    }
}

TEST(ExifBlock, OversizedThumbnailIsRefusedOnLoading) {
    TImageParams params;
    params.HasExif = true;
    params.Make = "kept";
    params.ExifThumbnail = std::make_unique<TImageBitmap>(test::GradientPicture(401, 30));
    TImageParams loaded;
    ASSERT_TRUE(Load(Build(params), loaded));
    EXPECT_EQ(loaded.Make, "kept");
    EXPECT_TRUE(loaded.ExifThumbnail->Empty());
}

// A block must fit one JPEG segment: the thumbnail goes first, then the block is refused.
TEST(ExifBlock, BlockTooLongForItsSegment) {
    TImageBitmap noise(160, 120, TPixelFormat::Rgb24);
    std::mt19937 random(7);
    for (size_t i = 0; i < noise.SizeBytes(); ++i) {
        noise.Data()[i] = static_cast<uint8_t>(random());
    }
    TImageParams params;
    params.HasExif = true;
    params.ExifThumbnail = std::make_unique<TImageBitmap>(std::move(noise));
    params.ImageDescription = std::string(60000, 'd');

    std::vector<uint8_t> block;
    ASSERT_TRUE(BuildExifBlock(params, block, true));
    EXPECT_LE(block.size(), kMaxSegmentPayload);
    EXPECT_EQ(test::WrittenTiff(TiffPart(block)).ifd0Next, 0u);  // no IFD1

    params.ImageDescription = std::string(kMaxSegmentPayload, 'd');
    EXPECT_FALSE(BuildExifBlock(params, block, true));
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(BuildExifBlock(params, block, false));

    // The thumbnail is kept while the block fits.
    params.ImageDescription = "short";
    ASSERT_TRUE(BuildExifBlock(params, block, true));
    EXPECT_NE(test::WrittenTiff(TiffPart(block)).ifd0Next, 0u);
}

TEST(ExifBlock, WithoutExifTheDescriptionAndResolution) {
    TImageParams params;
    params.SetDpiX(150);
    params.SetDpiY(96);
    params.TiffImageDescription = "tiff text";
    params.Make = "not written";
    const std::vector<uint8_t> block = Build(params);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 10),
              (std::vector<uint8_t>{0x45, 0x78, 0x69, 0x66, 0, 0, 0x49, 0x49, 0x2A, 0}));
    test::WrittenTiff tiff(TiffPart(block));
    // A JPEG's block also says how its chroma is sited, which EXIF requires of it.
    EXPECT_EQ(tiff.Tags(tiff.ifd0), (std::vector<uint16_t>{270, 282, 283, 296, 531}));
    EXPECT_EQ(ReadTiffInteger(tiff.ifd0, 531, 0), 1);
    EXPECT_EQ(ReadTiffRational(tiff.ifd0, 282, 0), 150);
    EXPECT_EQ(ReadTiffRational(tiff.ifd0, 283, 0), 96);
}

TEST(ExifBlock, CopyExifFields) {
    TImageParams source;
    test::FillExifRecord(source);
    source.FNumber = 5.6;  // present, but not through the setter
    source.UnmarkExifTag(33437);
    source.ExposureTime = -1;  // absent, but still in the set
    source.TiffImageDescription = "the TIFF setting";
    source.GPSDestLatitudeRef = "S";
    source.GPSDestLongitudeRef = "W";
    source.SetXResolution(299.72);
    source.SetOrientation(8);
    source.XmpPacket = "<x/>";
    source.ExifThumbnail = std::make_unique<TImageBitmap>(test::GradientPicture(4, 3));

    TImageParams destination;
    CopyExifFields(source, destination);
    EXPECT_NE(std::find(destination.ExifTagSet.begin(), destination.ExifTagSet.end(), 33437),
              destination.ExifTagSet.end());
    EXPECT_EQ(std::find(destination.ExifTagSet.begin(), destination.ExifTagSet.end(), 33434),
              destination.ExifTagSet.end());
    EXPECT_EQ(destination.FNumber, 5.6);
    EXPECT_EQ(destination.ImageDescription, "the TIFF setting");
    EXPECT_EQ(destination.GPSDestLatitudeRef, "S");
    EXPECT_EQ(destination.GPSDestLongitudeRef, "W");
    EXPECT_EQ(destination.XResolution, 299.72);
    EXPECT_EQ(destination.DpiX, 299);
    EXPECT_EQ(destination.Orientation, 8);
    EXPECT_EQ(destination.TiffOrientation, 8);
    EXPECT_EQ(destination.Make, source.Make);
    EXPECT_EQ(destination.UserComment, source.UserComment);
    EXPECT_EQ(destination.MakerNote.Directory().Vector(), source.MakerNote.Directory().Vector());
    // Not copied.
    EXPECT_FALSE(destination.HasExif);
    EXPECT_EQ(destination.ExifThumbnail, nullptr);
    EXPECT_EQ(destination.XmpPacket, "");
}

}  // namespace
}  // namespace kn
