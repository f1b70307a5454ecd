// Images nobody changed leave the editor as the very bytes they came as, from every writer that
// copies JPEG data: Save Notebook, Create EXE and Save All Images, also after the notebook was
// opened again. An IPTC edit of one image changes that image alone.
#include <QTest>

#include "metadata/JpegReader.h"
#include "platform/base/Paths.h"
#include "tests/mainwindow/EveryWriterFixture.h"
#include "tests/metadata/ExiftoolTags.h"
#include "tests/metadata/JpegTestFiles.h"

namespace kn::test {
namespace {

constexpr int kIptcTab = 1;
constexpr int kKeywordsRow = 3;

std::string ExifBytes() {
    return ExifPayload(1, 72, 1, 2, PlainJpeg(Gradient(16, 12)));
}

std::string IptcBytes() {
    return Photoshop(PhotoshopResource(0x03ED, ResolutionData(72)) +
                     PhotoshopResource(0x0404, IptcData({{25, "harbour"}, {90, "Port"}})));
}

// A packet with no twin of an IPTC field, so an IPTC edit leaves it as it is.
std::string XmpBytes() {
    return Xmp(
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='kept'/></rdf:RDF></x:xmpmeta>");
}

std::string IccBytes() {
    return std::string("ICC_PROFILE\0\x01\x01", 14) + Noise(300, 3);
}

// A CIFF heap in an APP0 segment, as some cameras write it.
std::string CiffBytes() {
    return std::string("II\x1A\0\0\0HEAPJPGM", 14) + Noise(120, 4);
}

std::string Picture(int seed) {
    return Text(PlainJpeg(Gradient(48 + 8 * seed, 32 + 4 * seed)));
}

// `jpeg` with a segment put in just before its first scan, behind the tables and the frame.
std::string WithSegmentBeforeScan(const std::string& jpeg, const Segment& segment) {
    size_t scan = 0;
    SegmentsOf(Bytes(jpeg), &scan);
    return jpeg.substr(0, scan) + SegmentBytes(segment) + jpeg.substr(scan);
}

struct CraftedFile {
    const char* name;
    std::string bytes;
};

// Small files whose segments stand as the JPEG writer would never put them, and a picture shown
// turned by its EXIF Orientation; each has EXIF, so that adding it completes nothing.
std::vector<CraftedFile> CraftedFiles() {
    const Segment jfif{0xE0, Jfif(1, 72, 72)};
    const Segment exif{0xE1, ExifBytes()};
    auto with = [](int seed, const std::vector<Segment>& segments) {
        return Text(WithSegments(Bytes(Picture(seed)), segments));
    };
    return {
        {"exif_before_jfif.jpg", with(0, {exif, jfif})},
        {"xmp_after_app13.jpg", with(1, {jfif, exif, {0xED, IptcBytes()}, {0xE1, XmpBytes()}})},
        {"icc_before_exif.jpg", with(2, {{0xE2, IccBytes()}, exif, {0xFE, "made for the test"}})},
        {"ciff_app0.jpg", with(3, {{0xE0, CiffBytes()}, exif})},
        {"trailer.jpg", with(4, {jfif, exif}) + Picture(0) + "\0\0trailer " + Noise(5000, 6)},
        {"turned_by_orientation.jpg", with(6, {jfif, {0xE1, ExifPayload(6, 72, 1, 2)}})},
        {"comment_after_tables.jpg",
         WithSegmentBeforeScan(with(7, {jfif, exif}), {0xFE, "behind the tables"})},
    };
}

class UnchangedImagesTest : public EveryWriterFixture {
protected:
    // Every writer that copies JPEG data gives back `originals` byte for byte.
    void ExpectEveryWriterKeeps(const std::vector<std::string>& originals,
                                const std::vector<std::string>& names, const std::string& tag) {
        for (const auto& [writer, images] : EveryWriter(tag)) {
            ASSERT_EQ(images.size(), originals.size()) << writer;
            for (size_t i = 0; i < originals.size(); ++i)
                EXPECT_TRUE(images[i] == originals[i]) << tag << ", " << writer << ": " << names[i];
        }
    }

    // Looks at every image as a user does: its thumbnail clicked, its metadata shown.
    void ViewEveryImage() {
        for (int i = 0; i < store().Count(); ++i)
            ClickThumbnail(i);
    }
};

TEST_F(UnchangedImagesTest, CraftedFilesComeBackByteForByteAndAnEditChangesOnlyItsImage) {
    const std::vector<CraftedFile> files = CraftedFiles();
    std::vector<std::string> paths, originals, names;
    for (const CraftedFile& file : files) {
        paths.push_back(dir.File(file.name));
        WriteFileBytes(paths.back(), file.bytes);
        originals.push_back(file.bytes);
        names.push_back(file.name);
    }
    Add(paths);
    ViewEveryImage();
    ExpectEveryWriterKeeps(originals, names, "added");

    // One IPTC field of the CIFF image, through the IPTC grid and its Save Changes.
    const int edited = 3;
    ASSERT_EQ(names[edited], "ciff_app0.jpg");
    ClickThumbnail(edited);
    ASSERT_EQ(parts().Strip.ThumbView1()->SelectedImage(), edited);
    parts().Info.PageControl1()->setCurrentIndex(kIptcTab);
    parts().Info.StringGrid2()->SetCells(1, kKeywordsRow, QStringLiteral("pier"));
    QTest::mouseClick(parts().Info.SpeedButton14(), Qt::LeftButton);
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_TRUE(store().Params(edited).IptcInfo.UserChanged());

    const std::vector<std::string> saved = SaveNotebook("edited.kvb");
    ASSERT_EQ(saved.size(), originals.size());
    for (size_t i = 0; i < originals.size(); ++i) {
        if (static_cast<int>(i) != edited)
            EXPECT_TRUE(saved[i] == originals[i]) << names[i];
    }
    const std::string& changed = saved[static_cast<size_t>(edited)];
    EXPECT_NE(changed, originals[static_cast<size_t>(edited)]);
    // The edited image keeps its picture's coded data and every segment it had; an APP13 with
    // the keyword is added.
    size_t scanIn = 0, scanOut = 0;
    SegmentsOf(Bytes(originals[static_cast<size_t>(edited)]), &scanIn);
    SegmentsOf(Bytes(changed), &scanOut);
    EXPECT_EQ(changed.substr(scanOut), originals[static_cast<size_t>(edited)].substr(scanIn));
    const std::vector<Segment> after = AppSegmentsOf(Bytes(changed));
    for (const Segment& segment : AppSegmentsOf(Bytes(originals[static_cast<size_t>(edited)])))
        EXPECT_NE(std::find(after.begin(), after.end(), segment), after.end()) << segment;
    TImageParams back;
    TProgressRecord progress;
    TJpegReadOptions headerOnly;
    headerOnly.ParamsOnly = true;
    DecodeJpegStream(Bytes(changed), nullptr, back, progress, headerOnly);
    ASSERT_GE(back.IptcInfo.Count(), 1);
    EXPECT_EQ(back.IptcInfo.TextOf(back.IptcInfo.FindItem(2, 25)), "pier");
}

// The committed camera and phone files, added and then opened from the saved notebook: every
// writer gives each back as the file it is.
TEST_F(UnchangedImagesTest, CameraFilesComeBackByteForByteFromEveryWriter) {
    const std::string folder = KN_CAMERA_FIXTURES;
    const std::vector<std::string> names = CameraFileNames(folder);
    ASSERT_GE(names.size(), 10u);
    std::vector<std::string> paths, originals;
    for (const std::string& name : names) {
        paths.push_back(folder + "/" + name);
        originals.push_back(ReadFileBytes(paths.back()));
    }
    Add(paths);
    ViewEveryImage();
    ExpectEveryWriterKeeps(originals, names, "added");

    RunGuarded([&] { form().OpenNotebook(dir.File("added.kvb")); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    ASSERT_EQ(store().Count(), static_cast<int>(names.size()));
    ViewEveryImage();
    ExpectEveryWriterKeeps(originals, names, "opened");
}

}  // namespace
}  // namespace kn::test
