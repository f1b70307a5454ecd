/*
 * Tests the JPEG writer by saving bitmaps into an in-memory sink, a stream or a file, then reading
 * the result back with the JPEG reader or splitting it into segments with the shared test helpers.
 * The cases pin the frame header and the JFIF and Adobe segments each encoder setting produces,
 * and the order in which segments kept from a loaded file are written. They also pin how the IPTC,
 * resolution, EXIF and XMP segments are rebuilt from the record, that failed saves leave the old
 * file alone, and that a segment-only rewrite keeps the coded scan byte for byte. Most sources are
 * a PlainJpeg wrapped by WithSegments, so decoding them fills a record with the segments under
 * test before it is saved.
 */
#include "metadata/JpegWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "metadata/JpegReader.h"
#include "platform/base/Error.h"
#include "platform/base/UnicodeText.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::AppSegmentsOf;
using test::Bytes;
using test::ExifPayload;
using test::Gradient;
using test::Jfif;
using test::Photoshop;
using test::PhotoshopResource;
using test::PlainJpeg;
using test::Segment;
using test::SegmentsOf;
using test::Text;
using test::WithSegments;
using test::Xmp;

// Loads `jpeg` into a fresh record and saves it again into bytes.
std::vector<uint8_t> LoadAndSave(const std::vector<uint8_t>& jpeg, TImageParams& params) {
    // Decoding fills the caller's `params` with the segments and settings it finds, so the save
    // that follows writes them back. A decode that sets Aborting fails the calling test through
    // the non-fatal expectation, but the saved bytes are still returned.
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(jpeg, &bitmap, params, progress);
    EXPECT_FALSE(progress.Aborting);
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, bitmap, params);
    return out;
}

// The frame header's marker, components and first sampling factors.
struct FrameInfo {
    uint8_t marker = 0;
    int components = 0;
    // Horizontal and vertical sampling factors of the first component, taken from the high and low
    // nibbles of its sampling byte.
    int h0 = 0;
    int v0 = 0;
};

// Takes the first SOF0, SOF1 or SOF2 segment. In its payload, byte 5 is the component count and
// byte 7 the first component's sampling byte, after the precision at 0, height at 1–2, width at
// 3–4 and component id at 6. A stream with none of these frames gives the all-zero FrameInfo,
// which matches no row of the table.
FrameInfo FrameOf(const std::vector<uint8_t>& jpeg) {
    for (const Segment& s : SegmentsOf(jpeg)) {
        if (s.marker == 0xC0 || s.marker == 0xC1 || s.marker == 0xC2) {
            return {s.marker, static_cast<uint8_t>(s.payload[5]),
                    static_cast<uint8_t>(s.payload[7]) >> 4, s.payload[7] & 0x0F};
        }
    }
    return {};
}

// Encodes from the record alone with no decode first, so only what the caller set in `params`
// reaches the output.
std::vector<uint8_t> Save(const TImageBitmap& bitmap, TImageParams& params) {
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, bitmap, params);
    return out;
}

// The picture written with the record's settings and read back.
TImageBitmap WrittenAndRead(const TImageBitmap& bitmap, TImageParams& params) {
    const std::vector<uint8_t> jpeg = Save(bitmap, params);
    // A fresh record, so none of the writer's settings take part in how the bytes are read.
    TImageParams back;
    TProgressRecord progress;
    TImageBitmap decoded;
    DecodeJpegStream(jpeg, &decoded, back, progress);
    return decoded;
}

TEST(JpegWriterTest, EncoderSettingsTable) {
    const TImageBitmap bitmap = Gradient(32, 32);
    struct Case {
        const char* what;
        int colorSpace;
        int subsampling;
        bool progressive;
        int dpi;
        uint8_t frame;
        int components;
        int h0, v0;
        bool jfif;
        bool adobe;
        int density;
    };
    // Each row gives the settings, then what must come out: frame marker (0xC2 when progressive),
    // component count, first sampling factors, which of JFIF and Adobe appear, and the JFIF
    // density. For YCbCr, subsampling 1 gives 2x2, 0 gives 2x1 and 2 gives 1x1. The RGB and CMYK
    // rows come out 1x1 and the YCCK row 2x2. A DPI of 0 is written as a density of 300.
    const Case cases[] = {
        {"YCbCr 2x2", 2, 1, false, 72, 0xC0, 3, 2, 2, true, false, 72},
        {"YCbCr 2x1", 2, 0, false, 72, 0xC0, 3, 2, 1, true, false, 72},
        {"YCbCr 1x1", 2, 2, false, 72, 0xC0, 3, 1, 1, true, false, 72},
        {"progressive", 2, 1, true, 72, 0xC2, 3, 2, 2, true, false, 72},
        {"DPI 0 written as 300", 2, 1, false, 0, 0xC0, 3, 2, 2, true, false, 300},
        {"gray", 1, 1, false, 96, 0xC0, 1, 1, 1, true, false, 96},
        {"RGB: Adobe, no JFIF", 0, 1, false, 96, 0xC0, 3, 1, 1, false, true, 0},
        {"CMYK: both", 3, 1, false, 96, 0xC0, 4, 1, 1, true, true, 96},
        {"YCCK: Adobe", 4, 1, false, 96, 0xC0, 4, 2, 2, false, true, 0},
    };
    for (const Case& c : cases) {
        TImageParams params;
        params.JpegColorSpace = c.colorSpace;
        params.JpegChromaSubsampling = c.subsampling;
        params.JpegProgressive = c.progressive;
        params.SetDpiX(c.dpi);
        params.SetDpiY(c.dpi);
        const std::vector<uint8_t> jpeg = Save(bitmap, params);
        const FrameInfo f = FrameOf(jpeg);
        EXPECT_EQ(f.marker, c.frame) << c.what;
        EXPECT_EQ(f.components, c.components) << c.what;
        EXPECT_EQ(f.h0, c.h0) << c.what;
        EXPECT_EQ(f.v0, c.v0) << c.what;
        bool jfif = false;
        bool adobe = false;
        for (const Segment& s : AppSegmentsOf(jpeg)) {
            // The JFIF identifier includes its zero byte, hence the explicit 5-byte string.
            // Payload byte 7 is the units field and bytes 8–9 the big-endian horizontal density,
            // so the bytes 0x01 0x2C read as 300.
            if (s.marker == 0xE0 && s.payload.compare(0, 5, std::string("JFIF\0", 5)) == 0) {
                jfif = true;
                EXPECT_EQ(s.payload[7], 1) << c.what;  // dots per inch
                EXPECT_EQ(static_cast<uint8_t>(s.payload[9]) | static_cast<uint8_t>(s.payload[8])
                                                                   << 8,
                          c.density)
                    << c.what;
            }
            // The Adobe identifier is matched on its five letters only, without a terminating
            // zero.
            adobe = adobe || (s.marker == 0xEE && s.payload.compare(0, 5, "Adobe") == 0);
        }
        EXPECT_EQ(jfif, c.jfif) << c.what;
        EXPECT_EQ(adobe, c.adobe) << c.what;
        // What we write, we read back with the same settings.
        TImageParams back;
        TProgressRecord progress;
        TImageBitmap decoded;
        // Reading the file back must report the same colour space and progressive flag, so these
        // settings survive a save and load.
        DecodeJpegStream(jpeg, &decoded, back, progress);
        EXPECT_FALSE(progress.Aborting) << c.what;
        EXPECT_EQ(back.JpegColorSpace, c.colorSpace) << c.what;
        EXPECT_EQ(back.JpegProgressive, c.progressive) << c.what;
    }
}

TEST(JpegWriterTest, QualityChangesTheTables) {
    const TImageBitmap bitmap = Gradient(64, 64);
    TImageParams low;
    low.JpegQuality = 20;
    TImageParams high;
    high.JpegQuality = 95;
    // Only the quality differs between the two saves, so the smaller file at 20 than at 95 shows
    // the setting reaches the encoder's tables.
    EXPECT_LT(Save(bitmap, low).size(), Save(bitmap, high).size());
}

TEST(JpegWriterTest, KeptSegmentsAreWrittenSortedAfterTheEncodersOwn) {
    // An ICC_PROFILE chunk payload: the identifier with its zero byte, then this chunk's sequence
    // number, then a chunk count of 2.
    auto icc = [](int seq) {
        return std::string("ICC_PROFILE\0", 12) + static_cast<char>(seq) + "\x02" + "chunk";
    };
    const std::vector<Segment> file = {{0xE0, Jfif(1, 72, 72)},
                                       {0xFE, "comment one"},
                                       {0xE2, icc(2)},
                                       {0xE1, Xmp("<x:xmpmeta/>")},
                                       {0xE0, "JFXX later app0"},
                                       {0xE2, icc(1)},
                                       {0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12)},
                                       {0xFE, "comment two"}};
    TImageParams params;
    const std::vector<uint8_t> saved =
        LoadAndSave(WithSegments(PlainJpeg(Gradient(8, 8)), file), params);
    // The JFIF and XMP segments lead. The kept ones follow: the later APP0, the ICC chunks ordered
    // by sequence number although the file had 2 before 1, and both comments in file order. The
    // Adobe segment from the file is not written back.
    const std::vector<Segment> expected = {{0xE0, Jfif(1, 72, 72)},
                                           {0xE1, Xmp("<x:xmpmeta/>")},
                                           {0xE0, "JFXX later app0"},
                                           {0xE2, icc(1)},
                                           {0xE2, icc(2)},
                                           {0xFE, "comment one"},
                                           {0xFE, "comment two"}};
    EXPECT_EQ(AppSegmentsOf(saved), expected);
}

TEST(JpegWriterTest, IptcRebuildKeepsOtherResourcesAndDropsTheDigest) {
    const std::string resolution = PhotoshopResource(0x03ED, test::ResolutionData(72));
    const std::string iptc = PhotoshopResource(0x0404, test::IptcData({{5, "Old title"}}));
    const std::string digest = PhotoshopResource(0x0425, std::string(16, '\x11'));
    const std::string other = PhotoshopResource(0x0400, "layer");
    // A second APP13 with an IPTC resource of its own; every case expects it written back byte for
    // byte.
    const std::string secondApp13 =
        Photoshop(PhotoshopResource(0x0404, test::IptcData({{5, "x"}})));
    const std::vector<uint8_t> source = WithSegments(
        PlainJpeg(Gradient(8, 8)), {{0xE0, Jfif(1, 72, 72)},
                                    {0xED, Photoshop(resolution + iptc + digest + other)},
                                    {0xED, secondApp13}});
    const std::string newIptc = PhotoshopResource(0x0404, test::IptcData({{5, "New"}}));
    struct Case {
        const char* what;
        std::function<void(TIPTCInfoList&)> edit;
        std::vector<Segment> app13;
    };
    // Unchanged IPTC keeps the first APP13 exactly, digest included. After an edit, the IPTC
    // resource is replaced in place between its neighbours and the digest resource is left out.
    // After clearing, only the IPTC resource is gone.
    const Case cases[] = {
        {"unchanged: both kept as they were",
         [](TIPTCInfoList&) {},
         {{0xED, Photoshop(resolution + iptc + digest + other)}, {0xED, secondApp13}}},
        {"changed: only the IPTC resource replaced, the digest dropped",
         [](TIPTCInfoList& l) {
             l.Clear();
             l.AddText(2, 5, "New");
         },
         {{0xED, Photoshop(resolution + newIptc + other)}, {0xED, secondApp13}}},
        {"cleared: the IPTC resource removed, the rest kept",
         [](TIPTCInfoList& l) { l.Clear(); },
         {{0xED, Photoshop(resolution + other)}, {0xED, secondApp13}}},
    };
    for (const Case& c : cases) {
        TImageParams params;
        TProgressRecord progress;
        TImageBitmap bitmap;
        DecodeJpegStream(source, &bitmap, params, progress);
        c.edit(params.IptcInfo);
        std::vector<Segment> app13;
        for (const Segment& s : AppSegmentsOf(Save(bitmap, params))) {
            if (s.marker == 0xED) {
                app13.push_back(s);
            }
        }
        EXPECT_EQ(app13, c.app13) << c.what;
    }
}

TEST(JpegWriterTest, IptcSegmentGoesWhenNothingIsLeftAndComesWhenThereWasNone) {
    // A Photoshop block holding only IPTC and its digest resource, next to a comment.
    const std::string onlyIptc =
        Photoshop(PhotoshopResource(0x0404, test::IptcData({{5, "Title"}})) +
                  PhotoshopResource(0x0425, std::string(16, 'd')));
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(WithSegments(PlainJpeg(Gradient(8, 8)), {{0xED, onlyIptc}, {0xFE, "c"}}),
                     &bitmap, params, progress);
    // Once the list is cleared nothing in the block is left to keep, so the APP13 disappears. The
    // JFIF carries the 300 DPI the record has when the file gave none.
    params.IptcInfo.Clear();
    EXPECT_EQ(AppSegmentsOf(Save(bitmap, params)),
              (std::vector<Segment>{{0xE0, Jfif(1, 300, 300)}, {0xFE, "c"}}));

    // A copied record rebuilds the segment from its items.
    TImageParams fresh;
    fresh.IptcInfo.AddText(2, 120, "caption");
    const std::vector<Segment> segs = AppSegmentsOf(Save(bitmap, fresh));
    // Only the JFIF and the new APP13, which must come second.
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[1].marker, 0xED);
    TImageParams back;
    // Decoding the saved bytes again shows the rebuilt segment holds exactly the one caption item.
    DecodeJpegStream(Save(bitmap, fresh), &bitmap, back, progress);
    ASSERT_EQ(back.IptcInfo.Count(), 1);
    EXPECT_EQ(back.IptcInfo.TextOf(0), "caption");
}

TEST(JpegWriterTest, ResolutionResourceFollowsTheDpiWhenItsHeaderAndDataFit) {
    auto resolution16 = PhotoshopResource(0x03ED, test::ResolutionData(72));
    struct Case {
        const char* what;
        std::string payload;
        bool updated;
    };
    // Only a resolution resource with a full 12-byte header and exactly 16 data bytes is
    // rewritten. The second row puts a named resource in front: signature, id 0x0400, the Pascal
    // name "abc" padded to 4 bytes, data size 2 and its two bytes. A data size of 8, a payload cut
    // to 9 or 20 bytes, or a payload without the Photoshop signature must stay as it was.
    const Case cases[] = {
        {"16 data bytes", Photoshop(resolution16), true},
        {"behind a resource with a name",
         Photoshop(std::string("8BIM\x04\x00\x03"
                               "abc",
                               10) +
                   std::string("\0\0\0\x02xy", 6) + resolution16),
         true},
        {"data size 8", Photoshop(PhotoshopResource(0x03ED, test::ResolutionData(72).substr(0, 8))),
         false},
        {"header cut short", Photoshop(resolution16.substr(0, 9)), false},
        {"data cut short", Photoshop(resolution16.substr(0, 20)), false},
        {"not a Photoshop block", "Adobe_CM" + resolution16, false},
    };
    for (const Case& c : cases) {
        TImageParams params;
        params.MarkerList.AppendSegment(0xED, reinterpret_cast<const uint8_t*>(c.payload.data()),
                                        c.payload.size());
        params.SetDpiX(300);
        params.SetDpiY(150);
        UpdateResolutionResource(params);
        const std::string after(reinterpret_cast<const char*>(params.MarkerList.DataOf(0)),
                                params.MarkerList.LengthOf(0));
        // The update works in place: the segment keeps its length whether or not it was rewritten.
        ASSERT_EQ(after.size(), c.payload.size()) << c.what;
        if (!c.updated) {
            EXPECT_EQ(after, c.payload) << c.what;
            continue;
        }
        // Data starts 12 bytes after the resource signature: 4 signature bytes, 2 id bytes, a
        // 2-byte empty name and 4 size bytes.
        const size_t at = after.find(std::string("8BIM\x03\xED", 6));
        const std::string data = after.substr(at + 12, 16);
        // The expected 16 bytes join the horizontal half of a 300 DPI block and the vertical half
        // of a 150 DPI one, so each axis takes its own DPI.
        const std::string x = test::ResolutionData(300).substr(0, 8);
        const std::string y = test::ResolutionData(150).substr(8, 8);
        EXPECT_EQ(data, x + y) << c.what;
    }
}

TEST(JpegWriterTest, EveryStaleExifSegmentGoesWhenExifIsRebuilt) {
    const std::vector<uint8_t> source = WithSegments(
        PlainJpeg(Gradient(8, 8)),
        {{0xE1, ExifPayload(1, 72, 1, 2)}, {0xE1, Xmp("<p/>")}, {0xE1, ExifPayload(3, 96, 1, 2)}});
    TImageParams params;
    // The save rebuilds EXIF from the record, so of the file's two EXIF segments only one EXIF
    // segment remains. It must be the second segment written, right after the JFIF.
    const std::vector<uint8_t> saved = LoadAndSave(source, params);
    int exif = 0;
    for (const Segment& s : AppSegmentsOf(saved)) {
        exif += s.marker == 0xE1 && s.payload.compare(0, 5, std::string("Exif\0", 5)) == 0;
    }
    EXPECT_EQ(exif, 1);
    EXPECT_EQ(AppSegmentsOf(saved)[1].marker, 0xE1);
    EXPECT_EQ(AppSegmentsOf(saved)[1].payload.substr(0, 4), "Exif");

    // Without EXIF in the record, no EXIF segment of its own is written and any left in the
    // list are written back unchanged.
    TImageParams cleared;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(source, &bitmap, cleared, progress);
    cleared.ClearExifFields();
    const std::vector<Segment> segs = AppSegmentsOf(Save(bitmap, cleared));
    // Expected order: the JFIF at 72 DPI, the second EXIF segment of the file exactly as it was,
    // then the XMP. The first EXIF segment of the file is not written.
    const std::vector<Segment> expected = {
        {0xE0, Jfif(1, 72, 72)}, {0xE1, ExifPayload(3, 96, 1, 2)}, {0xE1, Xmp("<p/>")}};
    EXPECT_EQ(segs, expected);
}

TEST(JpegWriterTest, EmptyXmpPacketDropsTheXmpSegment) {
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(
        WithSegments(PlainJpeg(Gradient(8, 8)), {{0xE1, Xmp("<a/>")}, {0xE1, Xmp("<b/>")}}),
        &bitmap, params, progress);
    // Of two XMP segments, the record takes the packet of the first.
    EXPECT_EQ(params.XmpPacket, "<a/>");
    // Clearing the packet drops that segment; the second XMP segment is still written back,
    // unchanged, after the JFIF.
    params.XmpPacket.clear();
    const std::vector<Segment> segs = AppSegmentsOf(Save(bitmap, params));
    EXPECT_EQ(segs, (std::vector<Segment>{{0xE0, Jfif(1, 300, 300)}, {0xE1, Xmp("<b/>")}}));
}

TEST(JpegWriterTest, FailedSavesKeepTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.File("photo.jpg");
    test::WriteFileBytes(path, "old contents");
    const TImageBitmap bitmap = Gradient(16, 16);

    TImageParams tooLong;
    // A 70000-byte packet cannot fit one JPEG segment, whose 16-bit length field leaves at most
    // 65533 payload bytes, so the save must throw.
    tooLong.XmpPacket.assign(70000, 'x');
    EXPECT_THROW(SaveJpegFile(path, bitmap, tooLong), Error);

    TImageParams empty;
    // An empty bitmap must be refused the same way.
    EXPECT_THROW(SaveJpegFile(path, TImageBitmap(), empty), Error);

    // Neither failed save touched the old file or left any other entry in the folder.
    EXPECT_EQ(test::ReadFileBytes(path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);

    // A folder where the file should go.
    ::mkdir(dir.File("folder.jpg").c_str(), 0700);
    TImageParams params;
    // Saving onto a path that is a folder must throw as well.
    EXPECT_THROW(SaveJpegFile(dir.File("folder.jpg"), bitmap, params), Error);

    // A successful save sets the record's file type to 3 and its name to the path in UTF-16, and
    // the file starts with the SOI marker FF D8.
    SaveJpegFile(path, bitmap, params);
    EXPECT_EQ(params.FileType, 3);
    EXPECT_EQ(params.FileName, std::u16string(path.begin(), path.end()));
    EXPECT_EQ(test::ReadFileBytes(path).substr(0, 2), "\xFF\xD8");
}

// The record names the file it was saved to in UTF-16, by the same rule as a loaded file: a
// name byte that is no UTF-8 shows as U+FFFD and takes nothing after it along.
TEST(JpegWriterTest, SavedFileNameIsTheRecordsName) {
    test::TempDir dir;
    const TImageBitmap bitmap = Gradient(8, 8);
    const struct {
        std::string name;
        std::u16string shown;
    } cases[] = {
        {"Фото.jpg", u"Фото.jpg"},
        {"caf\xC3(1).jpg", u"caf\xFFFD(1).jpg"},
        {"\xE6\x9D.jpg", u"\xFFFD\xFFFD.jpg"},
    };
    // Each expected name is the folder converted by the same rule, then "/" and the shown name. In
    // "caf\xC3(1)" the lead byte C3 has no continuation, so it alone becomes U+FFFD and "(" is
    // kept. In "\xE6\x9D" each of the two bytes becomes a U+FFFD.
    const std::u16string folder = Utf8ToUtf16(dir.Path());
    for (const auto& c : cases) {
        TImageParams params;
        SaveJpegFile(dir.File(c.name), bitmap, params);
        EXPECT_EQ(params.FileName, folder + u"/" + c.shown) << c.name;
    }
}

// A sink that refuses its bytes after a while: the error comes out of libjpeg as kn::Error.
class FailingSink : public TByteSink {
public:
    explicit FailingSink(size_t limit) : limit_(limit) {}
    // The running total is counted before the check, so a limit of 0 throws on the first non-empty
    // write and a limit of 20000 throws once the total passes it.
    void Write(const uint8_t*, size_t length) override {
        taken_ += length;
        if (taken_ > limit_) {
            throw Error("disk full (injected)");
        }
    }

private:
    size_t limit_;
    size_t taken_ = 0;
};

TEST(JpegWriterTest, FailingSinkRaisesItsOwnMessage) {
    const TImageBitmap bitmap = Gradient(300, 300);
    // The 20000 case relies on a 300x300 gradient at quality 100 producing more than that. Each
    // save must end in an Error whose message still contains the sink's own text.
    for (size_t limit : {size_t{0}, size_t{20000}}) {
        TImageParams params;
        params.JpegQuality = 100;
        FailingSink sink(limit);
        try {
            SaveJpegToSink(sink, bitmap, params);
            ADD_FAILURE() << "no error at " << limit;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("disk full (injected)"), std::string::npos);
        }
    }
}

TEST(JpegWriterTest, StreamSaveWithHeader) {
    const TImageBitmap bitmap = Gradient(8, 8);
    TImageParams params;
    TMemoryStream stream;
    // The stream already holds two bytes, so the save starts at position 2.
    stream.Write(std::vector<uint8_t>{'a', 'b'});
    SaveJpegStream(stream, bitmap, params, true);
    const std::vector<uint8_t>& bytes = stream.Vector();
    ASSERT_GT(bytes.size(), 14u);
    // With the header flag, the save puts an 8-byte tag ("JFIF" and four zero bytes) before the
    // JPEG, then the JPEG's length as a 32-bit little-endian number.
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 10), std::string("JFIF\0\0\0\0", 8));
    const uint32_t length =
        bytes[10] | bytes[11] << 8 | bytes[12] << 16 | uint32_t{bytes[13]} << 24;
    // The length covers everything after the 2 prior bytes and the 12-byte header; a 600-byte
    // stream holds 586 bytes of JPEG.
    EXPECT_EQ(length, bytes.size() - 14);
    // The stream is left positioned at its end, right after the JPEG that starts with SOI at byte
    // 14.
    EXPECT_EQ(stream.Position(), bytes.size());
    EXPECT_EQ(bytes[14], 0xFF);
    EXPECT_EQ(bytes[15], 0xD8);
}

TEST(JpegWriterTest, RgbaAndCmykPixelsSurviveTheRoundTrip) {
    TImageBitmap rgba = Gradient(24, 24);
    ConvertPixelFormat(rgba, TPixelFormat::Rgba32);
    // Colour spaces 2 and 3 are YCbCr and CMYK by the settings table. At quality 100 without
    // chroma subsampling, an RGBA source must come back within 6 per channel in both.
    for (int colorSpace : {2, 3}) {
        TImageParams params;
        params.JpegColorSpace = colorSpace;
        params.JpegQuality = 100;
        params.JpegChromaSubsampling = 2;
        const TImageBitmap decoded = WrittenAndRead(rgba, params);
        const TRgba p = decoded.PixelAt(12, 6);
        const TRgba q = rgba.PixelAt(12, 6);
        EXPECT_NEAR(p.r, q.r, 6) << colorSpace;
        EXPECT_NEAR(p.g, q.g, 6) << colorSpace;
        EXPECT_NEAR(p.b, q.b, 6) << colorSpace;
    }
}

// JPEG holds no alpha: a transparent picture is written as it looks on white, whatever colour
// lies under its transparent pixels, in every colour model the writer makes.
TEST(JpegWriterTest, APictureWithAlphaIsWrittenOverWhite) {
    // Each expected colour is the pixel blended over white by its alpha. Half transparent red: 20
    // + (255 − 20) × (1 − 128/255) ≈ 137, and likewise 157 and 242. A quarter: 40 + 215 × 191/255
    // ≈ 201.
    const struct {
        const char* what;
        TRgba pixel;
        TRgba onWhite;
    } rows[] = {
        {"opaque", {200, 40, 40, 255}, {200, 40, 40, 255}},
        {"half transparent", {20, 60, 230, 128}, {137, 157, 242, 255}},
        {"a quarter", {40, 40, 40, 64}, {201, 201, 201, 255}},
        {"transparent over green", {0, 160, 0, 0}, {255, 255, 255, 255}},
        {"transparent over black", {0, 0, 0, 0}, {255, 255, 255, 255}},
    };
    for (const auto& row : rows) {
        TImageBitmap picture(16, 16, TPixelFormat::Rgba32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                picture.SetPixel(x, y, row.pixel);
        // Colour models 0, 2 and 3 are RGB, YCbCr and CMYK by the settings table; each must decode
        // to the blended colour within 3.
        for (int colorSpace : {0, 2, 3}) {
            SCOPED_TRACE(std::string(row.what) + ", colour model " + std::to_string(colorSpace));
            TImageParams params;
            params.JpegColorSpace = colorSpace;
            params.JpegQuality = 100;
            const TImageBitmap decoded = WrittenAndRead(picture, params);
            ASSERT_EQ(decoded.Width(), 16);
            const TRgba p = decoded.PixelAt(8, 8);
            EXPECT_NEAR(p.r, row.onWhite.r, 3);
            EXPECT_NEAR(p.g, row.onWhite.g, 3);
            EXPECT_NEAR(p.b, row.onWhite.b, 3);
        }
    }
}

TEST(JpegWriterTest, RewritingSegmentsKeepsTheCodedDataByteForByte) {
    const std::vector<uint8_t> source = WithSegments(
        PlainJpeg(Gradient(40, 24), 2, true),
        {{0xE0, Jfif(1, 72, 72)}, {0xE1, ExifPayload(1, 72, 1, 2)}, {0xFE, "old note"}});
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(source, &bitmap, params, progress);
    params.IptcInfo.AddText(2, 5, "Title");
    params.SetDpiX(200);
    params.SetDpiY(200);

    std::vector<uint8_t> out;
    TVectorSink sink(out);
    // The record's segments are written in front of the source's coded data, which is copied
    // rather than encoded again.
    RewriteJpegSegments(source, params, sink);

    size_t scanIn = 0;
    size_t scanOut = 0;
    // SegmentsOf reports through its second argument where the segments end. Everything from there
    // on, the scan data, must match byte for byte.
    SegmentsOf(source, &scanIn);
    SegmentsOf(out, &scanOut);
    EXPECT_EQ(std::vector<uint8_t>(source.begin() + scanIn, source.end()),
              std::vector<uint8_t>(out.begin() + scanOut, out.end()));
    TImageParams back;
    TImageBitmap again;
    // The rewritten file decodes to the same pixels and carries the new DPI, the added IPTC item,
    // the EXIF and the comment.
    DecodeJpegStream(out, &again, back, progress);
    EXPECT_FALSE(progress.Aborting);
    EXPECT_EQ(again, bitmap);
    EXPECT_EQ(back.DpiX, 200);
    ASSERT_EQ(back.IptcInfo.Count(), 1);
    EXPECT_TRUE(back.HasExif);
    EXPECT_EQ(back.MarkerList.FindMarkerType(0xFE) >= 0, true);

    std::vector<uint8_t> none;
    TVectorSink noneSink(none);
    // Bytes that are not a JPEG make the rewrite throw.
    EXPECT_THROW(RewriteJpegSegments(Bytes("not a jpeg"), params, noneSink), Error);
}

}  // namespace
}  // namespace kn
