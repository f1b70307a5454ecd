// What a save keeps of the metadata the user did not change: the EXIF block byte for byte, or,
// after an edit, the loaded structure with only the edited entries rewritten; the thumbnail as
// stored; the JFIF and resolution records while the resolution stays; the segment order.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "metadata/ByteSink.h"
#include "metadata/ExifBlock.h"
#include "metadata/ExifOrigin.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/TiffDirectory.h"
#include "platform/bitmap/ImageBitmap.h"
#include "tests/metadata/ExifRecords.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/metadata/TiffBuilder.h"

namespace kn {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using test::Segment;

// A big-endian camera block: a maker note of no known layout whose entry points, counted from
// the TIFF header, at data inside the note; a tag without a field (LensInfo); an
// Interoperability directory; a GPS time alone; an uncompressed 2 x 2 thumbnail.
struct CameraBlock {
    std::vector<uint8_t> payload;
    uint32_t noteAt = 0;
    uint32_t stripAt = 0;
};

CameraBlock MakeCameraBlock() {
    test::TiffBuilder b(false);
    CameraBlock block;
    const std::string strip = "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0"s;
    // The note: one ASCII entry of 8 bytes whose offset counts from the TIFF header.
    b.Bytes().resize(b.Size() + (b.Size() & 1));
    block.noteAt = b.Size();
    const uint32_t noteData = block.noteAt + 2 + 12 + 4;
    const std::vector<uint8_t> note = [&] {
        std::vector<uint8_t> n = {0, 1, 0x00, 0x01, 0, 2, 0, 0, 0, 8};
        for (int i = 3; i >= 0; --i) {
            n.push_back(static_cast<uint8_t>(noteData >> (8 * i)));
        }
        n.insert(n.end(), {0, 0, 0, 0});
        const std::string text = "NOTEDATA";
        n.insert(n.end(), text.begin(), text.end());
        return n;
    }();
    b.Bytes().insert(b.Bytes().end(), note.begin(), note.end());
    block.stripAt = b.Size();
    b.Bytes().insert(b.Bytes().end(), strip.begin(), strip.end());
    const uint32_t interop = b.AddDirectory({b.Bytes(1, kTiffAscii, "R98\0"sv)});
    const uint32_t exif = b.AddDirectory({
        b.Rational(33437, {28, 10}),
        b.Pointer(37500, kTiffUndefined, static_cast<uint32_t>(note.size()), block.noteAt),
        b.Long(40965, {interop}),
        b.Rational(42034, {24, 1, 70, 1, 28, 10, 40, 10}),
    });
    const uint32_t gps = b.AddDirectory({b.Rational(7, {10, 1, 20, 1, 30, 1})});
    const uint32_t ifd1 = b.AddDirectory({
        b.Long(256, {2}),
        b.Long(257, {2}),
        b.Short(258, {8, 8, 8}),
        b.Short(259, {1}),
        b.Short(262, {2}),
        b.Long(273, {block.stripAt}),
        b.Short(277, {3}),
        b.Long(279, {12}),
    });
    const uint32_t ifd0 = b.AddDirectory({
        b.Bytes(271, kTiffAscii, "Maker\0"sv),
        b.Bytes(315, kTiffAscii, "Secret Name\0"sv),
        b.Long(34665, {exif}),
        b.Long(34853, {gps}),
    });
    b.Link(ifd0, ifd1);
    b.PatchU32(4, ifd0);
    block.payload = {'E', 'x', 'i', 'f', 0, 0};
    block.payload.insert(block.payload.end(), b.Bytes().begin(), b.Bytes().end());
    return block;
}

std::vector<uint8_t> Build(TImageParams& params) {
    std::vector<uint8_t> block;
    EXPECT_TRUE(BuildExifBlock(params, block, true));
    return block;
}

bool Contains(const std::vector<uint8_t>& bytes, std::string_view text) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.find(text) != std::string_view::npos;
}

TEST(MetadataKept, AnUnchangedBlockIsWrittenBackByteForByte) {
    CameraBlock camera = MakeCameraBlock();
    camera.payload.push_back(0x77);  // bytes behind the structure stay too
    TImageParams params;
    ASSERT_TRUE(LoadExifBlock(camera.payload.data(), camera.payload.size(), params));
    ASSERT_NE(params.ExifThumbnail, nullptr);
    ASSERT_EQ(params.ExifThumbnail->Width(), 2);  // the uncompressed thumbnail loads
    EXPECT_EQ(params.ExifThumbnail->PixelAt(1, 1), (TRgba{0xA0, 0xB0, 0xC0, 255}));
    EXPECT_EQ(Build(params), camera.payload);

    // A copy shares what it was loaded from; clearing the fields lets it go.
    TImageParams copy;
    copy.CopyAllFrom(params);
    EXPECT_EQ(Build(copy), camera.payload);
    copy.ClearExifFields();
    EXPECT_EQ(copy.ExifOrigin, nullptr);
    copy.HasExif = true;
    EXPECT_NE(Build(copy), camera.payload);
}

TEST(MetadataKept, AnEditRewritesOnlyItsEntriesInTheBlocksOwnOrder) {
    const CameraBlock camera = MakeCameraBlock();
    TImageParams params;
    ASSERT_TRUE(LoadExifBlock(camera.payload.data(), camera.payload.size(), params));
    params.Make = "Another maker, longer";
    params.SetExposureTime(1.0 / 60);
    const std::vector<uint8_t> block = Build(params);
    const std::span<const uint8_t> tiff = std::span<const uint8_t>(block).subspan(6);
    ASSERT_EQ(tiff[0], 'M');

    // The maker note and the strip lie where they lay, so their offsets still hold.
    const std::span<const uint8_t> original = std::span<const uint8_t>(camera.payload).subspan(6);
    EXPECT_TRUE(std::equal(original.begin() + camera.noteAt, original.begin() + camera.stripAt + 12,
                           tiff.begin() + camera.noteAt));

    TImageParams reloaded;
    ASSERT_TRUE(LoadExifBlock(block.data(), block.size(), reloaded));
    EXPECT_EQ(reloaded.Make, "Another maker, longer");
    EXPECT_EQ(reloaded.ExposureTime, 1.0 / 60);
    EXPECT_EQ(reloaded.FNumber, 2.8);
    EXPECT_EQ(reloaded.Artist, "Secret Name");
    EXPECT_EQ(reloaded.GPSTimeStamp, (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(reloaded.GPSLatitude, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(reloaded.MakerNote.RawData(), params.MakerNote.RawData());
    ASSERT_NE(reloaded.ExifThumbnail, nullptr);
    EXPECT_EQ(*reloaded.ExifThumbnail, *params.ExifThumbnail);

    // The tag without a field and the Interoperability directory are still read.
    TMemoryStream stream(tiff);
    TTIFFDirectory ifd0{0, &stream, {}, 0, 0};
    int count = 0;
    const int64_t ifd0At = int64_t{tiff[4]} << 24 | tiff[5] << 16 | tiff[6] << 8 | tiff[7];
    ASSERT_TRUE(LoadTiffDirectory(0, ifd0At, ifd0, count));
    TTIFFDirectory exif{0, &stream, {}, 0, 0};
    ASSERT_TRUE(LoadTiffDirectory(0, ReadTiffInteger(ifd0, 34665, 0), exif, count));
    EXPECT_EQ(ReadTiffRationalItem(exif, 42034, 3, 0), 4.0);
    TTIFFDirectory interop{0, &stream, {}, 0, 0};
    ASSERT_TRUE(LoadTiffDirectory(0, ReadTiffInteger(exif, 40965, 0), interop, count));
    std::string index;
    ReadTiffInEntryString(interop, 1, index);
    EXPECT_EQ(index, "R98\0"sv);

    // Saved again from the same record: the same bytes.
    EXPECT_EQ(Build(params), block);
}

TEST(MetadataKept, AValueTakenAwayDoesNotLingerInTheBlock) {
    const CameraBlock camera = MakeCameraBlock();
    TImageParams params;
    ASSERT_TRUE(LoadExifBlock(camera.payload.data(), camera.payload.size(), params));
    params.Artist.clear();
    params.ExifThumbnail.reset();
    const std::vector<uint8_t> block = Build(params);
    EXPECT_FALSE(Contains(block, "Secret Name"));
    EXPECT_FALSE(Contains(block, "\x10\x20\x30\x40\x50\x60"sv));  // the old thumbnail's pixels
    TImageParams reloaded;
    ASSERT_TRUE(LoadExifBlock(block.data(), block.size(), reloaded));
    EXPECT_EQ(reloaded.Artist, "");
    EXPECT_TRUE(reloaded.ExifThumbnail == nullptr || reloaded.ExifThumbnail->Empty());
    EXPECT_EQ(reloaded.MakerNote.RawData(), params.MakerNote.RawData());
}

TEST(MetadataKept, TheThumbnailIsEncodedOnlyWhenANewOneWasMade) {
    const CameraBlock camera = MakeCameraBlock();
    TImageParams params;
    ASSERT_TRUE(LoadExifBlock(camera.payload.data(), camera.payload.size(), params));
    params.Model = "edited";
    const std::vector<uint8_t> kept = Build(params);
    // IFD1 and its strip are the loaded ones.
    EXPECT_TRUE(Contains(kept, "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0"sv));

    params.ExifThumbnail = std::make_unique<TImageBitmap>(test::Gradient(160, 120));
    const std::vector<uint8_t> made = Build(params);
    TImageParams reloaded;
    ASSERT_TRUE(LoadExifBlock(made.data(), made.size(), reloaded));
    ASSERT_NE(reloaded.ExifThumbnail, nullptr);
    EXPECT_EQ(reloaded.ExifThumbnail->Width(), 160);
    EXPECT_EQ(reloaded.ExifThumbnail->Height(), 120);
    EXPECT_EQ(reloaded.Model, "edited");
    // Loaded again and saved unchanged, the encoded thumbnail is not encoded again.
    EXPECT_EQ(Build(reloaded), made);
}

TEST(MetadataKept, AResolutionKeepsItsUnitUntilItChanges) {
    test::TiffBuilder b(true);
    const uint32_t ifd0 = b.AddDirectory({
        b.Rational(282, {118, 1}),
        b.Rational(283, {118, 1}),
        b.Short(296, {3}),
    });
    b.PatchU32(4, ifd0);
    std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), b.Bytes().begin(), b.Bytes().end());
    TImageParams params;
    ASSERT_TRUE(LoadExifBlock(payload.data(), payload.size(), params));
    EXPECT_EQ(Build(params), payload);

    params.SetXResolution(300);
    const std::vector<uint8_t> block = Build(params);
    TMemoryStream stream(std::span<const uint8_t>(block).subspan(6));
    TTIFFDirectory dir{1, &stream, {}, 0, 0};
    int count = 0;
    ASSERT_TRUE(LoadTiffDirectory(0, block[10] | block[11] << 8, dir, count));
    EXPECT_EQ(ReadTiffRational(dir, 282, 0), 300);
    EXPECT_NEAR(ReadTiffRational(dir, 283, 0), 118 * 2.54, 1e-6);  // now per inch
    EXPECT_EQ(ReadTiffInteger(dir, 296, 0), 2);
}

// A loader that adjusts a field as part of the load (the JPEG reader puts the DPI into the
// resolutions) takes that field's new state as the loaded one, whether its image keeps its length
// or not; every other part keeps its loaded state, and a copy made before keeps its own.
TEST(MetadataKept, ALoadersAdjustmentCountsAsLoadedForThePartsItNames) {
    const CameraBlock camera = MakeCameraBlock();
    const size_t artist = ExifFieldIndex<&TImageParams::Artist>();
    struct Case {
        const char* name;
        size_t part;
        void (*adjust)(TImageParams&);
    };
    const Case cases[] = {
        {"same length", ExifFieldIndex<&TImageParams::XResolution>(),
         [](TImageParams& p) { p.SetXResolution(211); }},
        {"another length", ExifFieldIndex<&TImageParams::Make>(),
         [](TImageParams& p) { p.Make = "A maker with a much longer name"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImageParams params;
        ASSERT_TRUE(LoadExifBlock(camera.payload.data(), camera.payload.size(), params));
        c.adjust(params);
        params.Artist = "Not the loader's doing";
        params.ExifThumbnail->Row(0)[0] ^= 0xFF;
        TImageParams before;
        before.CopyAllFrom(params);

        RefreshExifOrigin(params, {c.part});
        const std::vector<bool> changed = ChangedExifParts(params);
        std::vector<size_t> changedParts;
        for (size_t part = 0; part < changed.size(); ++part) {
            if (changed[part]) {
                changedParts.push_back(part);
            }
        }
        EXPECT_EQ(changedParts, (std::vector<size_t>{artist, kExifThumbnailPart}));
        EXPECT_TRUE(ChangedExifParts(before)[c.part]);
    }
}

// A JPEG file with the given segments, rewritten as a notebook save does from a copy of the
// record its reader filled; `edit` changes the copy first.
template <class Edit>
std::vector<Segment> Rewritten(const std::vector<Segment>& segments, Edit&& edit) {
    const std::vector<uint8_t> file =
        test::WithSegments(test::PlainJpeg(test::Gradient(8, 8)), segments);
    TImageParams loaded;
    TProgressRecord progress;
    TJpegReadOptions options;
    options.ParamsOnly = true;
    DecodeJpegStream(file, nullptr, loaded, progress, options);
    TImageParams copy;
    copy.CopyAllFrom(loaded);
    edit(copy);
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    RewriteJpegSegments(file, copy, sink);
    return test::AppSegmentsOf(out);
}

TEST(MetadataKept, ExifAndXmpComeFirstAndEverythingElseStaysAsItWas) {
    const std::string exif = test::ExifPayload(1, 72, 1, 2);
    const std::string adobe("Adobe\0\x64\0\0\0\0\x01", 12);
    const std::string resolution = test::PhotoshopResource(0x03ED, test::ResolutionData(300));
    const std::string iptc = test::PhotoshopResource(
        0x0404, "\x1C\x02\x00\x00\x02\x00\x04"s + test::IptcData({{5, "Title"}}));
    const std::string digest = test::PhotoshopResource(0x0425, std::string(16, '\x42'));
    const std::string app13 = test::Photoshop(resolution + iptc + digest);
    const std::vector<Segment> file = {
        {0xE0, test::Jfif(0, 1, 1)},       {0xEE, adobe}, {0xED, app13},
        {0xE1, test::Xmp("<x:xmpmeta/>")}, {0xE1, exif},  {0xFE, "comment"}};
    const std::vector<Segment> expected = {{0xE0, test::Jfif(0, 1, 1)},
                                           {0xE1, exif},
                                           {0xE1, test::Xmp("<x:xmpmeta/>")},
                                           {0xED, app13},
                                           {0xEE, adobe},
                                           {0xFE, "comment"}};
    EXPECT_EQ(Rewritten(file, [](TImageParams&) {}), expected);

    // A new resolution goes into the JFIF segment and the resolution resource; the IPTC
    // resource, its record version and digest stay, since the IPTC was not edited.
    const std::vector<Segment> dpi = Rewritten(file, [](TImageParams& p) {
        p.SetDpiX(150);
        p.SetDpiY(150);
    });
    ASSERT_EQ(dpi.size(), expected.size());
    EXPECT_EQ(dpi[0], (Segment{0xE0, test::Jfif(1, 150, 150)}));
    EXPECT_EQ(
        dpi[3],
        (Segment{0xED, test::Photoshop(test::PhotoshopResource(0x03ED, test::ResolutionData(150)) +
                                       iptc + digest)}));
}

TEST(MetadataKept, AnEncodedFileGetsItsAdobeSegmentBehindTheExifSegment) {
    TImageParams params;
    params.JpegColorSpace = 0;  // RGB: libjpeg would put its Adobe segment first
    params.HasExif = true;
    params.Make = "Kelvo";
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, test::Gradient(16, 16), params);
    const std::vector<Segment> segments = test::AppSegmentsOf(out);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].marker, 0xE1);
    EXPECT_EQ(segments[1], (Segment{0xEE, std::string("Adobe\0\x64\0\0\0\0\0", 12)}));

    // The Adobe segment still tells the reader the samples are RGB.
    TImageParams read;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(out, &bitmap, read, progress);
    EXPECT_EQ(read.JpegColorSpace, 0);
    const TRgba corner = bitmap.PixelAt(15, 15);
    EXPECT_NEAR(corner.r, 255, 8);
    EXPECT_NEAR(corner.g, 255, 8);
}

}  // namespace
}  // namespace kn
