// Images nobody changed leave the editor as the very bytes they came as, from every writer that
// copies JPEG data: Save Notebook, Create EXE and Save All Images, also after the notebook was
// opened again. An IPTC edit of one image changes that image alone.
#include <QTest>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "metadata/JpegReader.h"
#include "platform/base/Paths.h"
#include "tests/mainwindow/EveryWriterFixture.h"
#include "tests/metadata/ExiftoolTags.h"
#include "tests/metadata/JpegTestFiles.h"

namespace kn::test {
namespace {

constexpr int kExifTab = 0;
constexpr int kIptcTab = 1;
constexpr int kKeywordsRow = 3;
constexpr int kCaptionRow = 2;
constexpr int kMakeRow = 2;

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

// A small ICC profile: its header (display class, RGB against XYZ) and no tags.
std::string IccProfileSegment() {
    std::string profile(132, '\0');
    profile[3] = static_cast<char>(132);
    profile.replace(8, 4, std::string("\x02\x10\0\0", 4));  // version 2.1
    profile.replace(12, 12, "mntrRGB XYZ ");
    profile.replace(36, 4, "acsp");
    return std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// What exiftool reads of a file, one line per tag as `exiftool -a -G1 -s` prints it, without the
// file system's, exiftool's own and the computed tags, and without the digest exiftool computes
// of the IPTC data it reads.
std::multiset<std::string> TagsOf(const std::string& path) {
    std::multiset<std::string> tags;
    std::istringstream lines(CommandOutput("exiftool -a -G1 -s " + Quoted(path)));
    for (std::string line; std::getline(lines, line);) {
        static const char* const skipped[] = {"[System]", "[ExifTool]", "[Composite]"};
        if (std::any_of(std::begin(skipped), std::end(skipped),
                        [&](const char* g) { return line.rfind(g, 0) == 0; }) ||
            line.find(" CurrentIPTCDigest ") != std::string::npos) {
            continue;
        }
        std::string squeezed;
        for (const char c : line) {
            if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' '))
                squeezed.push_back(c);
        }
        tags.insert(squeezed);
    }
    return tags;
}

// The group of a tag line, "[IPTC]".
std::string GroupOf(const std::string& line) {
    return line.substr(0, line.find(']') + 1);
}

// A file as other programs write them: the test's picture tagged by exiftool with `arguments`,
// then changed by `change` (segments exiftool does not write, stray bytes).
struct OtherProgramsFile {
    const char* name;
    std::string arguments;
    std::function<std::string(const std::string&)> change;
};

// Files from other programs that carry IPTC, XMP and the rest but no EXIF come back as the very
// bytes they were through Add and Save; one edit changes only the edited dataset and its XMP
// twin in every reading; EXIF given to them validates, with and without a thumbnail.
TEST_F(UnchangedImagesTest, FilesFromOtherProgramsKeepEverythingTheyHold) {
    if (CommandOutput("command -v exiftool").empty())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    const std::string longText = dir.File("long.txt");
    WriteFileBytes(longText, std::string(70000, 'w'));
    const auto none = [](const std::string& bytes) { return bytes; };
    const OtherProgramsFile table[] = {
        {"iptc_only.jpg",
         "-IPTC:Caption-Abstract='Harbour at dawn' -IPTC:By-line=Ann "
         "'-IPTC:CopyrightNotice=(c) Ann' -IPTC:Keywords=harbour -IPTC:Keywords=dawn",
         none},
        {"xmp_only.jpg",
         "-XMP:Title=Harbour '-XMP:Description=At dawn' -XMP:Creator=Ann '-XMP:Rights=(c) Ann'",
         none},
        {"extended_xmp.jpg", "-XMP:Title=Harbour '-XMP:Description<=" + longText + "'", none},
        {"iptc_latin1.jpg",
         "'-IPTC:Caption-Abstract=Café Zürich' -IPTC:Headline=Hédline "
         "'-IPTC:Keywords=café, größe'",
         none},
        {"iptc_cp1251.jpg",
         "-charset iptc=cp1251 '-IPTC:Caption-Abstract=Съешь же ещё этих мягких булок' "
         "-IPTC:Headline=Москва",
         none},
        {"iptc_utf8_unmarked.jpg",
         "-charset iptc=UTF8 '-IPTC:Caption-Abstract=Αθήνα 東京' -IPTC:Headline=Café", none},
        {"photoshop_resources.jpg",
         "-Photoshop:CopyrightFlag=True -Photoshop:URL=http://example.org/ -IPTC:ObjectName=Shop",
         none},
        {"stray_bytes.jpg", "-IPTC:ObjectName=Stray",
         [](const std::string& bytes) {
             return bytes.substr(0, 2) + std::string("\xFF\x00stray bytes", 13) + bytes.substr(2);
         }},
        {"app0_app2_app12_com.jpg", "-Ducky:Quality=80 '-Comment=made elsewhere'",
         [](const std::string& bytes) {
             std::vector<Segment> segments = AppSegmentsOf(Bytes(bytes));
             segments.insert(segments.begin() + 1, {0xE2, IccProfileSegment()});
             return Text(WithSegments(Bytes(bytes), segments));
         }},
    };
    std::vector<std::string> paths, originals, names;
    for (const OtherProgramsFile& file : table) {
        const std::string path = dir.File(file.name);
        WriteFileBytes(path, Picture(1));
        ASSERT_EQ(CommandOutput("exiftool -q -q -overwrite_original " + file.arguments + " " +
                                Quoted(path) + " 2>&1"),
                  "")
            << file.name;
        WriteFileBytes(path, file.change(ReadFileBytes(path)));
        ASSERT_EQ(ExifBase(ReadFileBytes(path)), 0u) << file.name << " holds no EXIF";
        paths.push_back(path);
        originals.push_back(ReadFileBytes(path));
        names.push_back(file.name);
    }
    Add(paths);
    // Each shows an EXIF record in its grid and its EXIF thumbnail in the strip; its IPTC is in
    // its grid.
    for (int i = 0; i < store().Count(); ++i) {
        EXPECT_TRUE(store().Params(i).HasExif) << names[i];
        EXPECT_TRUE(store().Params(i).ExifThumbnail) << names[i];
    }
    ViewEveryImage();
    ClickThumbnail(0);
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 2), "Harbour at dawn");
    ClickThumbnail(3);
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 2), "Café Zürich");
    ExpectEveryWriterKeeps(originals, names, "added");

    const auto saved = [&](const std::string& tag, size_t i) {
        const std::string path = dir.File(tag + "-" + names[i]);
        WriteFileBytes(path, SaveNotebook(tag + ".kvb").at(i));
        return path;
    };
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::multiset<std::string> before = TagsOf(paths[i]);
        const std::set<std::string> warnings = ExiftoolWarnings(paths[i]);

        // The caption, through the IPTC grid: only it and its XMP twin change.
        ClickThumbnail(static_cast<int>(i));
        parts().Info.PageControl1()->setCurrentIndex(kIptcTab);
        parts().Info.StringGrid2()->SetCells(1, kCaptionRow, QStringLiteral("Edited; caption"));
        QTest::mouseClick(parts().Info.SpeedButton14(), Qt::LeftButton);
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        const std::string iptcEdited = saved("iptc", i);
        const std::multiset<std::string> afterIptc = TagsOf(iptcEdited);
        for (const std::string& line : Difference(before, afterIptc))
            EXPECT_TRUE(line.starts_with("[IPTC] Caption-Abstract :") ||
                        line.starts_with("[XMP-dc] Description :"))
                << "lost: " << line;
        for (const std::string& line : Difference(afterIptc, before))
            EXPECT_TRUE(line == "[IPTC] Caption-Abstract : Edited; caption" ||
                        line == "[XMP-dc] Description : Edited; caption")
                << "gained: " << line;
        EXPECT_EQ(afterIptc.count("[IPTC] Caption-Abstract : Edited; caption"), 1u);
        for (const std::string& w : ExiftoolWarnings(iptcEdited))
            EXPECT_TRUE(warnings.count(w)) << "new warning: " << w;

        // The camera's make, through the EXIF grid: an EXIF block joins the file's segments,
        // which stay as they were. The last file's EXIF is cleared first and given no new
        // thumbnail, so that its block has none.
        const bool thumbnail = i + 1 < paths.size();
        parts().Info.PageControl1()->setCurrentIndex(kExifTab);
        if (!thumbnail) {
            QTest::mouseClick(parts().Info.bt_ClearExif(), Qt::LeftButton);
            ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        }
        parts().Info.cb_AddThumbnail()->setChecked(thumbnail);
        parts().Info.StringGrid1()->SetCells(1, kMakeRow, QStringLiteral("Kelvo"));
        QTest::mouseClick(parts().Info.bt_AssignExif(), Qt::LeftButton);
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        const std::string exifEdited = saved("exif", i);
        const std::multiset<std::string> afterExif = TagsOf(exifEdited);
        const std::set<std::string> exifGroups = {"[IFD0]", "[ExifIFD]", "[IFD1]"};
        for (const std::string& line : Difference(afterIptc, afterExif))
            EXPECT_TRUE(exifGroups.count(GroupOf(line))) << "lost: " << line;
        for (const std::string& line : Difference(afterExif, afterIptc))
            EXPECT_TRUE(exifGroups.count(GroupOf(line)) ||
                        line.starts_with("[File] ExifByteOrder :"))
                << "gained: " << line;
        EXPECT_EQ(afterExif.count("[IFD0] Make : Kelvo"), 1u);
        EXPECT_EQ(afterExif.count("[IFD1] Compression : JPEG (old-style)"), thumbnail ? 1u : 0u);
        for (const std::string& w : ExiftoolWarnings(exifEdited))
            EXPECT_TRUE(warnings.count(w)) << "new warning: " << w;
    }
    parts().Info.cb_AddThumbnail()->setChecked(true);
}

// The EXIF made for pictures that are encoded anew (an image file of another format, a pasted
// picture) has every tag EXIF requires of a JPEG: the saved images validate.
TEST_F(UnchangedImagesTest, ExifMadeForEncodedPicturesValidates) {
    if (CommandOutput("command -v exiftool").empty())
        GTEST_SKIP() << "exiftool is installed by scripts/setup";
    const std::string png = dir.File("drawing.png");
    ASSERT_TRUE(Filled(300, 200, Qt::darkCyan).save(QString::fromStdString(png), "PNG"));
    Add({png});
    RunGuarded([&] { form().PasteImage(Filled(120, 90, Qt::darkRed)); });
    ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
    const std::vector<std::string> images = SaveNotebook("made.kvb");
    ASSERT_EQ(images.size(), 2u);
    const char* const sizes[] = {"300 200", "120 90"};
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string path = dir.File("made-" + std::to_string(i) + ".jpg");
        WriteFileBytes(path, images[i]);
        EXPECT_EQ(CommandOutput("exiftool -q -q -s2 -validate -warning -error " + Quoted(path)),
                  "Validate: OK\n")
            << i;
        EXPECT_EQ(CommandOutput("exiftool -q -q -s3 -n -ExifVersion " + Quoted(path)), "0230\n");
        EXPECT_EQ(CommandOutput("exiftool -q -q -s3 -n -ExifImageWidth -ExifImageHeight -sep ' ' " +
                                Quoted(path) + " | paste -sd' '"),
                  std::string(sizes[i]) + "\n");
    }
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
