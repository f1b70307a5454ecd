// When a record still holds exactly the metadata read from its JPEG file: every kind of change
// the editor makes counts, looking at and copying a record does not, and the file's segments may
// stand in any order.
#include "metadata/JpegMetadataUnchanged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "metadata/ExifBlock.h"
#include "metadata/ExifOrigin.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "tests/metadata/JpegTestFiles.h"

namespace kn {
namespace {

using test::Bytes;
using test::ExifPayload;
using test::Gradient;
using test::IptcData;
using test::Jfif;
using test::Photoshop;
using test::PhotoshopResource;
using test::PlainJpeg;
using test::Segment;
using test::WithSegments;
using test::Xmp;

const std::string kPacket = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";

std::vector<Segment> RichSegments() {
    return {{0xE0, Jfif(1, 72, 72)},
            {0xE1, ExifPayload(1, 72, 1, 2, PlainJpeg(Gradient(16, 12)))},
            {0xED, Photoshop(PhotoshopResource(0x0404, IptcData({{25, "harbour"}})))},
            {0xE1, Xmp(kPacket)},
            {0xFE, "a comment"}};
}

std::vector<uint8_t> JpegWith(const std::vector<Segment>& segments) {
    return WithSegments(PlainJpeg(Gradient(32, 24)), segments);
}

TImageParams& Load(const std::vector<uint8_t>& jpeg, TImageParams& params) {
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(jpeg, &bitmap, params, progress);
    EXPECT_FALSE(progress.Aborting);
    return params;
}

TEST(JpegMetadataUnchangedTest, EveryKindOfChangeCounts) {
    const std::vector<uint8_t> jpeg = JpegWith(RichSegments());
    const struct {
        const char* what;
        std::function<void(TImageParams&)> change;
    } rows[] = {
        {"an EXIF field", [](TImageParams& p) { p.Make = "Other"; }},
        {"an optional EXIF field", [](TImageParams& p) { p.SetFNumber(2.8); }},
        {"the orientation", [](TImageParams& p) { p.SetOrientation(6); }},
        {"a new thumbnail",
         [](TImageParams& p) { p.ExifThumbnail = std::make_unique<TImageBitmap>(Gradient(8, 6)); }},
        {"EXIF cleared", [](TImageParams& p) { p.ClearExifFields(); }},
        {"an IPTC item added", [](TImageParams& p) { p.IptcInfo.AddText(2, 25, "pier"); }},
        {"IPTC cleared", [](TImageParams& p) { p.IptcInfo.Clear(); }},
        {"the XMP packet", [](TImageParams& p) { p.XmpPacket += ' '; }},
        {"XMP removed", [](TImageParams& p) { p.XmpPacket.clear(); }},
        {"the resolution", [](TImageParams& p) { p.SetDpiX(200); }},
        {"a segment added",
         [](TImageParams& p) {
             p.MarkerList.AppendSegment(0xFE, reinterpret_cast<const uint8_t*>("new"), 3);
         }},
        {"a segment removed", [](TImageParams& p) { p.MarkerList.RemoveSegment(0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TImageParams params;
        Load(jpeg, params);
        ASSERT_TRUE(params.HasExif);
        ASSERT_EQ(params.IptcInfo.Count(), 1);
        ASSERT_EQ(params.XmpPacket, kPacket);
        EXPECT_TRUE(JpegMetadataUnchanged(params, jpeg));
        row.change(params);
        EXPECT_FALSE(JpegMetadataUnchanged(params, jpeg));
    }
}

TEST(JpegMetadataUnchangedTest, CopiesAndValuesSetAgainAreUnchanged) {
    const std::vector<uint8_t> jpeg = JpegWith(RichSegments());
    TImageParams params;
    Load(jpeg, params);
    TImageParams copy;
    copy.CopyAllFrom(params);
    EXPECT_TRUE(JpegMetadataUnchanged(copy, jpeg));
    // The writer rebuilding the copy's segments leaves the loaded record as it was.
    RebuildJpegSegments(copy);
    EXPECT_TRUE(JpegMetadataUnchanged(params, jpeg));

    params.Make = "Other";
    params.Make = "Kelvo";
    params.SetDpiX(params.DpiX);
    EXPECT_TRUE(JpegMetadataUnchanged(params, jpeg));
}

// The record belongs to the bytes it was read from: the same record against another file, or
// against bytes without a JPEG image, is not unchanged.
TEST(JpegMetadataUnchangedTest, OnlyTheFileTheRecordCameFrom) {
    const std::vector<uint8_t> jpeg = JpegWith(RichSegments());
    TImageParams params;
    Load(jpeg, params);
    std::vector<Segment> other = RichSegments();
    other.back().payload = "another comment";
    EXPECT_FALSE(JpegMetadataUnchanged(params, JpegWith(other)));
    EXPECT_FALSE(JpegMetadataUnchanged(params, Bytes("not a JPEG image")));
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + 40);
    EXPECT_FALSE(JpegMetadataUnchanged(params, cut));
}

// Files as cameras and programs leave them: whatever the order of the segments, a record loaded
// from one is unchanged; EXIF added to an image that had none is a change.
TEST(JpegMetadataUnchangedTest, SegmentsInAnyOrder) {
    const std::string exif = ExifPayload(1, 72, 1, 2);
    const std::string iptc = Photoshop(PhotoshopResource(0x0404, IptcData({{25, "harbour"}})));
    const std::string icc = std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(200, 'p');
    const std::string ciff = std::string("II\x1A\0\0\0HEAPJPGM", 14) + std::string(40, 'c');
    const struct {
        const char* what;
        std::vector<Segment> segments;
        bool hasExif;
    } rows[] = {
        {"EXIF before JFIF", {{0xE1, exif}, {0xE0, Jfif(1, 72, 72)}}, true},
        {"XMP after APP13", {{0xE0, Jfif(1, 72, 72)}, {0xED, iptc}, {0xE1, Xmp(kPacket)}}, false},
        {"ICC before EXIF", {{0xE2, icc}, {0xE1, exif}}, true},
        {"a CIFF APP0 first", {{0xE0, ciff}, {0xE1, exif}, {0xE0, Jfif(1, 96, 96)}}, true},
        {"comments around", {{0xFE, "one"}, {0xE1, exif}, {0xFE, "two"}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> jpeg = JpegWith(row.segments);
        TImageParams params;
        Load(jpeg, params);
        EXPECT_EQ(params.HasExif, row.hasExif);
        EXPECT_TRUE(JpegMetadataUnchanged(params, jpeg));
        if (!row.hasExif) {
            params.HasExif = true;
            params.Make = "Completed";
            EXPECT_FALSE(JpegMetadataUnchanged(params, jpeg));
        }
    }
}

// EXIF made for a file that has none (for the grids and the strip) changes nothing while nobody
// edits it: the file is kept as it is, and a rewrite for another edit leaves the EXIF out; once
// one of its parts is edited it is a change, and a rewrite writes it beside the file's segments.
TEST(JpegMetadataUnchangedTest, MadeExifCountsOnlyOnceEdited) {
    const std::vector<Segment> segments = {
        {0xE0, Jfif(1, 72, 72)},
        {0xED, Photoshop(PhotoshopResource(0x0404, IptcData({{120, "caption"}})))},
        {0xE1, Xmp(kPacket)},
        {0xFE, "a comment"}};
    const std::vector<uint8_t> jpeg = JpegWith(segments);
    const struct {
        const char* what;
        std::function<void(TImageParams&)> edit;
        bool exifWritten;
    } rows[] = {
        {"the IPTC list", [](TImageParams& p) { p.IptcInfo.AddText(2, 90, "Oslo"); }, false},
        {"an EXIF field", [](TImageParams& p) { p.Make = "Kelvo"; }, true},
        {"the thumbnail",
         [](TImageParams& p) { p.ExifThumbnail = std::make_unique<TImageBitmap>(Gradient(16, 8)); },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TImageParams params;
        Load(jpeg, params);
        ASSERT_FALSE(params.HasExif);
        GiveNewExif(params, 32, 24);
        params.ExifThumbnail = std::make_unique<TImageBitmap>(Gradient(16, 12));
        RememberMadeExif(params);
        EXPECT_TRUE(MadeExifUnedited(params));
        EXPECT_TRUE(JpegMetadataUnchanged(params, jpeg));
        // A copy, as the notebook's saves make one, is unchanged too.
        TImageParams copy;
        copy.CopyAllFrom(params);
        EXPECT_TRUE(JpegMetadataUnchanged(copy, jpeg));

        row.edit(params);
        EXPECT_FALSE(JpegMetadataUnchanged(params, jpeg));
        std::vector<uint8_t> out;
        TVectorSink sink(out);
        RewriteJpegSegments(jpeg, params, sink);
        std::vector<Segment> written = test::AppSegmentsOf(out);
        const bool exif = std::any_of(written.begin(), written.end(), [](const Segment& w) {
            return w.marker == 0xE1 && w.payload.rfind("Exif", 0) == 0;
        });
        EXPECT_EQ(exif, row.exifWritten);
        // The file's own segments are all there as they were, but an edited IPTC segment.
        for (const Segment& s : segments) {
            if (s.marker != 0xED)
                EXPECT_NE(std::find(written.begin(), written.end(), s), written.end()) << s;
        }
        // A picture encoded anew gets the made EXIF whether edited or not.
        TImageParams encoded;
        Load(jpeg, encoded);
        GiveNewExif(encoded, 32, 24);
        RememberMadeExif(encoded);
        std::vector<uint8_t> anew;
        TVectorSink anewSink(anew);
        SaveJpegToSink(anewSink, Gradient(32, 24), encoded);
        TImageParams back;
        Load(anew, back);
        EXPECT_TRUE(back.HasExif);
        EXPECT_EQ(back.ExifVersion, "0230");
    }
}

// Clear IPTC empties the list: a change when the file held IPTC datasets in any form, none when
// it held none (the list of such a file is empty and flagged from the start).
TEST(JpegMetadataUnchangedTest, AnEmptiedIptcListCountsOnlyWhereTheFileHadIptc) {
    const std::string datasets = IptcData({{25, "harbour"}});
    const std::string resolutionOnly =
        Photoshop(PhotoshopResource(0x03ED, test::ResolutionData(72)));
    const struct {
        const char* what;
        std::vector<Segment> segments;
        bool changed;
    } rows[] = {
        {"datasets in a Photoshop block",
         {{0xED, Photoshop(PhotoshopResource(0x0404, datasets))}},
         true},
        {"datasets without a Photoshop header", {{0xED, datasets}}, true},
        {"only a digest of IPTC data",
         {{0xED, Photoshop(PhotoshopResource(0x0425, std::string(16, 'd')))}},
         true},
        {"a Photoshop block without IPTC", {{0xED, resolutionOnly}}, false},
        {"no APP13 segment", {{0xFE, "comment"}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Segment> segments = {{0xE0, Jfif(1, 72, 72)}, {0xE1, ExifPayload(1, 72, 1, 2)}};
        segments.insert(segments.end(), row.segments.begin(), row.segments.end());
        const std::vector<uint8_t> jpeg = JpegWith(segments);
        TImageParams params;
        Load(jpeg, params);
        EXPECT_TRUE(JpegMetadataUnchanged(params, jpeg));
        params.IptcInfo.Clear();
        EXPECT_EQ(JpegMetadataUnchanged(params, jpeg), !row.changed);
    }
}

// A first APP0 segment that is no JFIF header (a CIFF block) is the file's metadata like any
// other segment: it stays in the record and a rewrite of an edited record keeps it.
TEST(JpegMetadataUnchangedTest, AFirstApp0ThatIsNoJfifHeaderIsKeptThroughARewrite) {
    const std::string ciff = std::string("II\x1A\0\0\0HEAPJPGM", 14) + std::string(40, 'c');
    const std::vector<uint8_t> jpeg = JpegWith({{0xE0, ciff}, {0xE1, ExifPayload(1, 72, 1, 2)}});
    TImageParams params;
    Load(jpeg, params);
    ASSERT_GE(params.MarkerList.Count(), 1);
    EXPECT_EQ(params.MarkerList.MarkerTypeOf(0), 0xE0);
    params.Make = "Edited";
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    RewriteJpegSegments(jpeg, params, sink);
    bool kept = false;
    for (const Segment& s : test::AppSegmentsOf(out))
        kept = kept || (s.marker == 0xE0 && s.payload == ciff);
    EXPECT_TRUE(kept);
    TImageParams back;
    Load(out, back);
    EXPECT_EQ(back.Make, "Edited");
}

}  // namespace
}  // namespace kn
