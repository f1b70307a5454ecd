// A file with every kind of segment, loaded and saved: the segments we write and the metadata an
// independent reader finds in them; and the file's stability over repeated load/save rounds.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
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
using test::Text;
using test::Xmp;

// The title that exiftool is expected to report as "Harbour at dawn". The packet is compared byte
// for byte with the saved XMP segment, and across rounds through XmpPacket.
const char kXmpPacket[] =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li "
    "xml:lang=\"x-default\">Harbour at dawn</rdf:li></rdf:Alt></dc:title></rdf:Description>"
    "</rdf:RDF></x:xmpmeta>";

// Builds one ICC profile chunk: the 12-byte "ICC_PROFILE\0" tag, then this chunk's sequence
// number, then a total count fixed at 2, then the data. The explicit length keeps the NUL byte in
// the tag.
std::string IccChunk(int sequence, const std::string& data) {
    return std::string("ICC_PROFILE\0", 12) + static_cast<char>(sequence) + '\x02' + data;
}

// Two APP0, two COM, a profile in two chunks stored in reverse, two APP13 (the first with a
// resolution resource and the IPTC, the second with IPTC of its own), XMP and EXIF with a
// thumbnail.
std::vector<uint8_t> KitchenSink() {
    // The first APP13 holds a 72 dpi resolution resource, IPTC with an ObjectName (dataset 5) and
    // two Keywords (dataset 25), and a 16-byte 0x0425 resource. After the save, exiftool must find
    // no IPTCDigest.
    const std::string firstApp13 = Photoshop(
        PhotoshopResource(0x03ED, test::ResolutionData(72)) +
        PhotoshopResource(0x0404, test::IptcData({{5, "Harbour"}, {25, "boats"}, {25, "sea"}})) +
        PhotoshopResource(0x0425, std::string(16, '\x5A')));
    // Carries its own ObjectName, but the expected tags list ObjectName only as "Harbour", so this
    // dataset must not show up as a second value.
    const std::string secondApp13 =
        Photoshop(PhotoshopResource(0x0404, test::IptcData({{5, "Second block"}})));
    // WithSegments drops the plain picture's own APPn and COM segments and puts these right after
    // SOI, in this scrambled order. The first test checks the order the writer puts them back in.
    return test::WithSegments(PlainJpeg(Gradient(64, 48)),
                              {{0xE0, Jfif(1, 72, 72)},
                               {0xE1, ExifPayload(1, 72, 1, 2, PlainJpeg(Gradient(16, 12)))},
                               {0xE1, Xmp(kXmpPacket)},
                               {0xE2, IccChunk(2, "second half")},
                               {0xFE, "first comment"},
                               {0xE0, std::string("JFXX\0\x13", 6)},
                               {0xED, firstApp13},
                               {0xE2, IccChunk(1, "first half")},
                               {0xED, secondApp13},
                               {0xFE, "second comment"}});
}

// Decodes the file, then encodes it again with the params the decoder filled in. It uses EXPECT
// rather than ASSERT because gtest's ASSERT macros only work in functions that return void.
std::vector<uint8_t> LoadSave(const std::vector<uint8_t>& jpeg, TImageParams& params) {
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(jpeg, &bitmap, params, progress);
    EXPECT_FALSE(progress.Aborting);
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, bitmap, params);
    return out;
}

// "KEY=value" lines of exiftool's short output, by key.
std::map<std::string, std::string> ExifToolTags(const std::string& path) {
    // With -a, exiftool reports duplicate tags on separate lines. They are joined here with "|",
    // so the two COM segments give "first comment|second comment".
    std::map<std::string, std::string> tags;
    std::istringstream lines(
        test::CommandOutput("exiftool -q -q -m -a -s -G1 -n -f '" + path + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            continue;
        }
        // "[Group]   Name   " becomes "[Group] Name".
        std::istringstream words(line.substr(0, colon));
        std::string group, name;
        words >> group >> name;
        const std::string key = group + " " + name;
        // On a key's first line, count() is 0, so no separator goes in front of the value.
        tags[key] += (tags.count(key) ? "|" : "") + line.substr(colon + 2);
    }
    return tags;
}

TEST(JpegRoundTripTest, KitchenSinkSegmentsAsAnotherReaderSeesThem) {
    test::TempDir dir;
    const std::string path = dir.File("saved.jpg");
    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(KitchenSink(), &bitmap, params, progress);
    ASSERT_FALSE(progress.Aborting);
    // Changes made between load and save. The 200 dpi must reach the JFIF, EXIF IFD0 and Photoshop
    // resolution fields. The extra keyword forces the IPTC block to be rebuilt, giving "boats,
    // sea, quay".
    params.SetDpiX(200);
    params.SetDpiY(200);
    params.IptcInfo.AddText(2, 25, "quay");
    SaveJpegFile(path, bitmap, params);

    // exiv2's segment listing: "offset | 0xffe0 APP0 | length | data", in file order.
    std::istringstream listing(test::CommandOutput("exiv2 -pS '" + path + "' 2>/dev/null"));
    std::vector<std::string> markers;
    std::string line;
    while (std::getline(listing, line)) {
        // Header lines have no '|' and are skipped. Of the fields after the first bar, only rows
        // whose code starts with "0xff" count. rfind with position 0 is a starts-with test.
        const size_t bar = line.find('|');
        if (bar == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(bar + 1));
        std::string code, name;
        if (fields >> code >> name && code.rfind("0xff", 0) == 0) {
            markers.push_back(name);
        }
    }
    // The EXIF and XMP segments directly behind the JFIF segment, the others after them.
    const std::vector<std::string> expected = {"SOI",  "APP0",  "APP1",  "APP1", "APP0", "APP2",
                                               "APP2", "APP13", "APP13", "COM",  "COM",  "DQT"};
    // Only the leading markers are compared, because the tables and frame that come after them
    // belong to the encoder.
    ASSERT_GE(markers.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(markers.begin(), markers.begin() + expected.size()),
              expected);

    // The ten segments are 2 APP0, 2 APP1, 2 APP2, 2 APP13 and 2 COM. The ICC chunks must now be
    // in sequence order, 1 then 2, although the input stored them reversed.
    const std::vector<Segment> segs = AppSegmentsOf(Bytes(test::ReadFileBytes(path)));
    ASSERT_EQ(segs.size(), 10u);
    EXPECT_EQ(segs[0], (Segment{0xE0, Jfif(1, 200, 200)}));
    // Only the "Exif" header is checked here, because the payload is rewritten with the new
    // resolution. Its fields are checked through exiftool below.
    EXPECT_EQ(segs[1].payload.substr(0, 6), std::string("Exif\0\0", 6));
    EXPECT_EQ(segs[2].payload, Xmp(kXmpPacket));
    EXPECT_EQ(segs[3].payload, std::string("JFXX\0\x13", 6));
    EXPECT_EQ(segs[4].payload, IccChunk(1, "first half"));
    EXPECT_EQ(segs[5].payload, IccChunk(2, "second half"));
    EXPECT_EQ(segs[6].marker, 0xED);
    EXPECT_EQ(segs[7].marker, 0xED);
    EXPECT_EQ(segs[8].payload, "first comment");
    EXPECT_EQ(segs[9].payload, "second comment");

    const auto tags = ExifToolTags(path);
    const std::map<std::string, std::string> want = {
        {"[IFD0] Make", "Kelvo"},
        {"[IFD0] XResolution", "200"},
        {"[IFD0] ResolutionUnit", "2"},
        {"[IFD1] ThumbnailImage", "(Binary data 0 bytes, use -b option to extract)"},
        {"[JFIF] XResolution", "200"},
        {"[JFIF] ResolutionUnit", "1"},
        {"[Photoshop] XResolution", "200"},
        {"[Photoshop] YResolution", "200"},
        {"[IPTC] ObjectName", "Harbour"},
        {"[IPTC] Keywords", "boats, sea, quay"},
        {"[XMP-dc] Title", "Harbour at dawn"},
        {"[File] Comment", "first comment|second comment"},
    };
    for (const auto& [key, value] : want) {
        // The listed text for ThumbnailImage is never compared. A nonzero ThumbnailLength stands
        // in for it, so only the presence of thumbnail data matters.
        if (key == "[IFD1] ThumbnailImage") {
            ASSERT_TRUE(tags.count("[IFD1] ThumbnailLength")) << key;
            EXPECT_NE(tags.at("[IFD1] ThumbnailLength"), "0");
            continue;
        }
        ASSERT_TRUE(tags.count(key)) << key;
        EXPECT_EQ(tags.at(key), value) << key;
    }
    // The rebuilt IPTC dropped the digest of the old data.
    EXPECT_EQ(tags.count("[Photoshop] IPTCDigest"), 0u);
}

TEST(JpegRoundTripTest, ThreeRoundsKeepEverySegmentAndTheExifFields) {
    TImageParams first;
    // The first save normalises the scrambled input. Rounds 2 and 3 then check that saving an
    // already saved file leaves it unchanged.
    std::vector<uint8_t> previous = LoadSave(KitchenSink(), first);
    ASSERT_TRUE(first.ExifThumbnail);
    const int thumbWidth = first.ExifThumbnail->Width();
    const int thumbHeight = first.ExifThumbnail->Height();
    // These are the dimensions of the Gradient(16, 12) picture embedded in IFD1.
    EXPECT_EQ(thumbWidth, 16);
    EXPECT_EQ(thumbHeight, 12);
    for (int round = 2; round <= 3; ++round) {
        TImageParams params;
        const std::vector<uint8_t> next = LoadSave(previous, params);
        const std::vector<Segment> a = AppSegmentsOf(previous);
        const std::vector<Segment> b = AppSegmentsOf(next);
        ASSERT_EQ(a.size(), b.size()) << round;
        for (size_t i = 0; i < a.size(); ++i) {
            // EXIF APP1 payloads are left out of the byte comparison, and their content is checked
            // through the decoded fields below. The XMP APP1 starts with a different prefix, so it
            // is still compared.
            if (a[i].marker == 0xE1 && a[i].payload.compare(0, 4, "Exif") == 0) {
                continue;
            }
            EXPECT_EQ(a[i], b[i]) << "round " << round << ", segment " << i;
        }
        EXPECT_EQ(params.Make, first.Make);
        EXPECT_EQ(params.Orientation, first.Orientation);
        EXPECT_EQ(params.XResolution, first.XResolution);
        EXPECT_EQ(params.DpiX, first.DpiX);
        EXPECT_EQ(params.ExifTagSet, first.ExifTagSet);
        EXPECT_EQ(params.IptcInfo.Count(), first.IptcInfo.Count());
        EXPECT_EQ(params.XmpPacket, first.XmpPacket);
        ASSERT_TRUE(params.ExifThumbnail);
        EXPECT_EQ(params.ExifThumbnail->Width(), thumbWidth);
        EXPECT_EQ(params.ExifThumbnail->Height(), thumbHeight);
        // Each round is compared with the save just before it, not with the first one.
        previous = next;
    }
}

TEST(JpegRoundTripTest, OrientedThumbnailIsNeverTurnedBySaving) {
    // Orientation 6 is set in IFD0. Across three load/save rounds, the thumbnail must keep its 16
    // by 12 size instead of being swapped to 12 by 16, and the orientation value must stay 6.
    std::vector<uint8_t> jpeg =
        test::WithSegments(PlainJpeg(Gradient(32, 24)),
                           {{0xE1, ExifPayload(6, 72, 1, 2, PlainJpeg(Gradient(16, 12)))}});
    for (int round = 0; round < 3; ++round) {
        TImageParams params;
        // Each round decodes the previous round's output, so any turn applied during saving would
        // build up over the rounds.
        jpeg = LoadSave(jpeg, params);
        ASSERT_TRUE(params.ExifThumbnail);
        EXPECT_EQ(params.ExifThumbnail->Width(), 16) << round;
        EXPECT_EQ(params.ExifThumbnail->Height(), 12) << round;
        EXPECT_EQ(params.Orientation, 6);
    }
}

}  // namespace
}  // namespace kn
