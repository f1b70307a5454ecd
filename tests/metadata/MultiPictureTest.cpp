// A JPEG with a multi-picture index (APP2 "MPF") and a preview image behind its end, as phones
// and cameras write them: the index counts byte offsets in the file it came from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metadata/FileLayout.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Bytes;
using test::CommandOutput;
using test::Gradient;
using test::PlainJpeg;
using test::Text;
using test::WithSegments;

void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The index of a primary image of `primarySize` bytes and a preview of `previewSize` bytes at
// `previewOffset` from the index's TIFF header.
std::string MpfPayload(uint32_t primarySize, uint32_t previewSize, uint32_t previewOffset) {
    std::string out("MPF\0II*\0", 8);
    PutLittle(out, 8, 4);
    PutLittle(out, 3, 2);
    out += std::string("\x00\xB0\x07\x00\x04\x00\x00\x00", 8) + "0100";  // MPFVersion
    PutLittle(out, 0xB001, 2), PutLittle(out, 4, 2), PutLittle(out, 1, 4), PutLittle(out, 2, 4);
    PutLittle(out, 0xB002, 2), PutLittle(out, 7, 2), PutLittle(out, 32, 4);
    PutLittle(out, 8 + 2 + 3 * 12 + 4, 4);
    PutLittle(out, 0, 4);  // no next directory
    PutLittle(out, 0x20030000, 4), PutLittle(out, primarySize, 4), PutLittle(out, 0, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 0x00010001, 4), PutLittle(out, previewSize, 4);
    PutLittle(out, previewOffset, 4), PutLittle(out, 0, 4);
    return out;
}

// The primary image with the index right behind its start, and the preview behind its end.
std::vector<uint8_t> CameraJpegWithPreview(const std::vector<uint8_t>& preview) {
    const std::vector<uint8_t> primary = PlainJpeg(Gradient(64, 48));
    const size_t size = WithSegments(primary, {{0xE2, MpfPayload(0, 0, 0)}}).size();
    // The TIFF header stands behind the start of image, the marker, the length and "MPF\0".
    const size_t header = 2 + 4 + 4;
    std::vector<uint8_t> jpeg = WithSegments(
        primary,
        {{0xE2, MpfPayload(static_cast<uint32_t>(size), static_cast<uint32_t>(preview.size()),
                           static_cast<uint32_t>(size - header))}});
    jpeg.insert(jpeg.end(), preview.begin(), preview.end());
    return jpeg;
}

struct ExiftoolView {
    std::string validation;  // warnings and errors of a validation
    std::string mpf;         // the index's tags
    std::string preview;     // the preview image's bytes and any message reading them
};

ExiftoolView ViewOf(const std::vector<uint8_t>& jpeg, const std::string& folder) {
    const std::string path = folder + "/view.jpg";
    test::WriteFileBytes(path, Text(jpeg));
    return {CommandOutput("exiftool -validate -warning -error -a -s2 '" + path + "' 2>&1"),
            CommandOutput("exiftool -q -q -s2 -MPF:all '" + path + "' 2>&1"),
            CommandOutput("exiftool -b -PreviewImage '" + path + "' 2>&1")};
}

TEST(MultiPicture, EncodingFromPixelsDropsTheIndexAndTheTrailingImages) {
    if (CommandOutput("command -v exiftool").empty())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    test::TempDir folder;
    const std::vector<uint8_t> preview = PlainJpeg(Gradient(32, 24));
    const std::vector<uint8_t> source = CameraJpegWithPreview(preview);
    const ExiftoolView before = ViewOf(source, folder.Path());
    ASSERT_EQ(before.validation, "Validate: OK\n");
    ASSERT_NE(before.mpf.find("NumberOfImages: 2"), std::string::npos) << before.mpf;
    ASSERT_EQ(before.preview, Text(preview));

    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(source, &bitmap, params, progress);

    // Saved with unchanged pixels the scan and what follows it are copied: the index holds.
    {
        TImageParams copy;
        copy.CopyAllFrom(params);
        std::vector<uint8_t> out;
        TVectorSink sink(out);
        RewriteJpegSegments(source, copy, sink);
        const ExiftoolView kept = ViewOf(out, folder.Path());
        EXPECT_EQ(kept.validation, before.validation);
        EXPECT_EQ(kept.preview, Text(preview));
    }
    // Encoded from pixels (Save Image As, a turned picture) the file has no index and no
    // preview behind its end; the record keeps the segment it was loaded with.
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, bitmap, params);
    const ExiftoolView encoded = ViewOf(out, folder.Path());
    EXPECT_EQ(encoded.validation, "Validate: OK\n");
    EXPECT_EQ(encoded.mpf, "");
    EXPECT_EQ(encoded.preview, "");
    EXPECT_EQ(params.MarkerList.FindMarkerType(kMarkerApp2) >= 0, true);
}

// A motion photo: the XMP names the video appended to the file by its offset from the end and
// lists the appended items; encoded anew, the file has neither the video nor those properties.
TEST(MultiPicture, EncodingFromPixelsDropsAMotionPhotosDirectory) {
    if (CommandOutput("command -v exiftool").empty())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    test::TempDir folder;
    const std::string video = "....ftypmp42 not really a video";
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera/\" "
        "xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
        "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\" "
        "GCamera:MicroVideo=\"1\" GCamera:MicroVideoVersion=\"1\" GCamera:MicroVideoOffset=\"" +
        std::to_string(video.size()) +
        "\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">kept</rdf:li></rdf:Alt></dc:title>"
        "<Container:Directory><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><Container:Item "
        "Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/></rdf:li><rdf:li "
        "rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"video/mp4\" "
        "Item:Semantic=\"MotionPhoto\" Item:Length=\"" +
        std::to_string(video.size()) +
        "\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    std::vector<uint8_t> source =
        WithSegments(PlainJpeg(Gradient(64, 48)), {{0xE1, test::Xmp(packet)}});
    source.insert(source.end(), video.begin(), video.end());
    const std::string path = folder.Path() + "/motion.jpg";
    const std::string read =
        "exiftool -q -q -s2 -XMP-GCamera:all -XMP-Container:all -XMP-dc:Title '" + path + "'";
    test::WriteFileBytes(path, Text(source));
    const std::string before = CommandOutput(read);
    ASSERT_NE(before.find("MicroVideoOffset: 31\n"), std::string::npos) << before;
    ASSERT_NE(before.find("DirectoryItemSemantic: Primary"), std::string::npos) << before;
    ASSERT_NE(before.find("Title: kept\n"), std::string::npos) << before;

    TImageParams params;
    TProgressRecord progress;
    TImageBitmap bitmap;
    DecodeJpegStream(source, &bitmap, params, progress);
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    SaveJpegToSink(sink, bitmap, params);
    test::WriteFileBytes(path, Text(out));
    EXPECT_EQ(CommandOutput(read), "Title: kept\n");
    EXPECT_EQ(CommandOutput("exiftool -q -q -s2 -validate -warning -error '" + path + "'"),
              "Validate: OK\n");
    // The record keeps the packet as loaded.
    EXPECT_NE(params.XmpPacket.find("MicroVideoOffset"), std::string::npos);
}

TEST(MultiPicture, OnlyTheIndexIsAFileLayoutSegment) {
    const struct {
        uint8_t marker;
        std::string payload;
        bool layout;
    } cases[] = {
        {0xE2, MpfPayload(1, 1, 1), true},
        {0xE2, std::string("MPF\0", 4), true},
        {0xE2, "MPF", false},
        {0xE2, std::string("ICC_PROFILE\0", 12), false},
        {0xE1, MpfPayload(1, 1, 1), false},
        {0xE3, MpfPayload(1, 1, 1), false},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> payload = Bytes(c.payload);
        EXPECT_EQ(IsFileLayoutSegment(c.marker, payload), c.layout)
            << int(c.marker) << " " << c.payload.substr(0, 12);
    }
}

}  // namespace
}  // namespace kn
