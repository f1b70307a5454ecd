// Edits made in the EXIF and IPTC grids, saved into JPEG files and read back by exiftool and
// exiv2, the independent readers: files tagged by other programs in every IPTC character set keep
// every tag but the edited one, and text in any script comes back as typed.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGridEdits.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/XmpTwins.h"
#include "platform/base/CodePage.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::CommandOutput;

bool HaveOracles() {
    return !CommandOutput("command -v exiftool").empty() &&
           !CommandOutput("command -v exiv2").empty();
}

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::set<std::string> LinesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Lines of `a` that `b` does not have, each with a leading "-", then those of `b` that `a`
// does not have, with "+".
std::vector<std::string> Difference(const std::string& a, const std::string& b) {
    const std::set<std::string> before = LinesOf(a);
    const std::set<std::string> after = LinesOf(b);
    std::vector<std::string> out;
    for (const std::string& line : before) {
        if (!after.count(line))
            out.push_back("-" + line);
    }
    for (const std::string& line : after) {
        if (!before.count(line))
            out.push_back("+" + line);
    }
    return out;
}

// A JPEG file tagged by exiftool with `arguments`.
std::string TaggedJpeg(const std::string& folder, const std::string& name,
                       const std::string& arguments) {
    const std::string path = folder + "/" + name;
    test::WriteFileBytes(path, test::Text(test::PlainJpeg(test::Gradient(48, 32))));
    CommandOutput("exiftool -q -q -overwrite_original " + arguments + " " + Quote(path));
    return path;
}

void Load(const std::vector<uint8_t>& jpeg, TImageParams& params) {
    TProgressRecord progress;
    TJpegReadOptions options;
    options.ParamsOnly = true;
    DecodeJpegStream(jpeg, nullptr, params, progress, options);
}

// Saved as a notebook saves an image whose pixels did not change.
void Save(const std::vector<uint8_t>& jpeg, TImageParams& params, const std::string& path) {
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    RewriteJpegSegments(jpeg, params, sink);
    test::WriteFileBytes(path, test::Text(out));
}

std::vector<std::string> IptcCells(const TImageParams& params) {
    std::vector<std::string> cells;
    for (const GridRowText& row : IptcGridTexts(params.IptcInfo))
        cells.push_back(row.value);
    return cells;
}

std::vector<std::string> ExifCells(const TImageParams& params) {
    std::vector<std::string> cells;
    for (const GridRowText& row : ExifGridTexts(params, "."))
        cells.push_back(row.value);
    return cells;
}

// Row 1 Object name, 9 City. Every file also has the record version, a Headline and a
// Contact, which the grid does not show. exiftool reads undeclared IPTC as Windows-1251 here, so
// that the Windows-1251 file shows its text.
TEST(MetadataEditsOracle, IptcEditsChangeOnlyTheEditedDataset) {
    if (!HaveOracles())
        GTEST_SKIP() << "exiftool and exiv2 are installed by scripts/setup";
    test::TempDir folder;
    const std::string others = "-IPTC:Headline=Head -IPTC:Contact=someone ";
    const struct {
        const char* what;
        std::string tags;
        const char* objectName;  // as the grid shows it
        const char* city;        // typed
        std::vector<std::string> changed;
    } cases[] = {
        {"UTF-8 declared",
         "-charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8 -IPTC:ObjectName=café "
         "-IPTC:Headline=Αθήνα -IPTC:City=Oslo",
         "café",
         "東京",
         {"-[IPTC] City: Oslo", "+[IPTC] City: 東京"}},
        {"UTF-8 undeclared",
         "-charset iptc=UTF8 -IPTC:ObjectName=Αθήνα -IPTC:City=Oslo",
         "Αθήνα",
         "Bergen",
         // The list stays undeclared UTF-8: exiftool, told to take undeclared bytes for
         // Windows-1251, reads the object name exactly as before.
         {"-[IPTC] City: Oslo", "+[IPTC] City: Bergen"}},
        {"Windows-1251 undeclared",
         "-charset iptc=cp1251 -IPTC:ObjectName=Москва -IPTC:City=Oslo",
         "Москва",
         "Киев",
         // The new text is written in the list's own code page.
         {"-[IPTC] City: Oslo", "+[IPTC] City: Киев"}},
        {"Windows-1251, ASCII edit",
         "-charset iptc=cp1251 -IPTC:ObjectName=Москва -IPTC:City=Oslo",
         "Москва",
         "Rome",
         {"-[IPTC] City: Oslo", "+[IPTC] City: Rome"}},
        {"Windows-1251, a letter it has no byte for",
         "-charset iptc=cp1251 -IPTC:ObjectName=Москва -IPTC:City=Oslo",
         "Москва",
         "Αθήνα",
         // Every dataset becomes UTF-8 and says so: exiftool reads the same object name.
         {"-[IPTC] City: Oslo", "+[IPTC] City: Αθήνα", "+[IPTC] CodedCharacterSet: UTF8"}},
        {"exiftool's Latin-1, ASCII text",
         "-IPTC:ObjectName=plain -IPTC:City=Oslo",
         "plain",
         "Rome",
         {"-[IPTC] City: Oslo", "+[IPTC] City: Rome"}},
        {"a new dataset", "-IPTC:ObjectName=plain", "plain", "Rome", {"+[IPTC] City: Rome"}},
    };
    for (const auto& c : cases) {
        const std::string source = TaggedJpeg(folder.Path(), "source.jpg", others + c.tags);
        const std::string read = "exiftool -q -q -a -G1 -s2 -charset iptc=cp1251 -IPTC:all ";
        const std::string before = CommandOutput(read + Quote(source));
        ASSERT_NE(before.find("ApplicationRecordVersion"), std::string::npos) << before;
        ASSERT_NE(before.find("Headline"), std::string::npos) << before;

        const std::vector<uint8_t> jpeg = test::Bytes(test::ReadFileBytes(source));
        TImageParams params;
        Load(jpeg, params);
        std::vector<std::string> cells = IptcCells(params);
        EXPECT_EQ(cells[0], c.objectName) << c.what;
        cells[8] = c.city;
        IptcGridToParams(cells, params);
        const std::string saved = folder.Path() + "/saved.jpg";
        Save(jpeg, params, saved);
        std::vector<std::string> expected = c.changed;
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> changed = Difference(before, CommandOutput(read + Quote(saved)));
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(changed, expected) << c.what;
        EXPECT_EQ(CommandOutput("exiftool -q -q -s2 -validate -warning -error " + Quote(saved)),
                  "Validate: OK\n")
            << c.what;
    }
}

struct OracleTags {
    std::map<std::string, std::string> exiftool, exiv2;
};

OracleTags Read(const std::string& path) {
    OracleTags tags;
    std::istringstream a(
        CommandOutput("exiftool -q -q -a -G1 -s2 -EXIF:all -IPTC:all " + Quote(path)));
    for (std::string line; std::getline(a, line);) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            tags.exiftool[line.substr(0, colon)] = line.substr(colon + 2);
    }
    std::istringstream b(CommandOutput("exiv2 -q -Pkt " + Quote(path) + " 2>/dev/null"));
    for (std::string line; std::getline(b, line);) {
        const size_t space = line.find(' ');
        const size_t value = line.find_first_not_of(' ', space);
        if (space != std::string::npos && value != std::string::npos)
            tags.exiv2[line.substr(0, space)] = line.substr(value);
    }
    return tags;
}

// Every EXIF text row and every IPTC row whose dataset can hold the text, typed with the same
// text, saved, and read back by both readers.
TEST(MetadataEditsOracle, TextInAnyScriptRoundTrips) {
    if (!HaveOracles())
        GTEST_SKIP() << "exiftool and exiv2 are installed by scripts/setup";
    test::TempDir folder;
    const struct {
        int row;
        const char* exiftool;
        const char* exiv2;
    } exifRows[] = {
        {1, "[IFD0] ImageDescription", "Exif.Image.ImageDescription"},
        {2, "[IFD0] Make", "Exif.Image.Make"},
        {3, "[IFD0] Model", "Exif.Image.Model"},
        {7, "[IFD0] Software", "Exif.Image.Software"},
        {9, "[IFD0] Copyright", "Exif.Image.Copyright"},
        {34, "[ExifIFD] RelatedSoundFile", "Exif.Photo.RelatedSoundFile"},
        {43, "[IFD0] XPTitle", "Exif.Image.XPTitle"},
        {44, "[IFD0] XPComment", "Exif.Image.XPComment"},
        {45, "[IFD0] XPAuthor", "Exif.Image.XPAuthor"},
        {47, "[IFD0] XPSubject", "Exif.Image.XPSubject"},
    };
    // exiv2's names of the IPTC datasets the grid shows, by dataset number.
    const std::map<int, std::string> exiv2Iptc = {
        {5, "ObjectName"},
        {120, "Caption"},
        {25, "Keywords"},
        {40, "SpecialInstructions"},
        {80, "Byline"},
        {85, "BylineTitle"},
        {90, "City"},
        {95, "ProvinceState"},
        {101, "CountryName"},
        {103, "TransmissionReference"},
        {110, "Credit"},
        {115, "Source"},
        {122, "Writer"},
        {7, "EditStatus"},
        {20, "SuppCategory"},
        {22, "FixtureId"},
        {45, "ReferenceService"},
        {65, "Program"},
        {116, "Copyright"},
    };
    for (const std::string text : {"Müller", "café", "Москва", "Αθήνα 東京"}) {
        const std::string source = TaggedJpeg(folder.Path(), "plain.jpg", "-EXIF:Artist=x");
        const std::vector<uint8_t> jpeg = test::Bytes(test::ReadFileBytes(source));
        TImageParams params;
        Load(jpeg, params);
        std::vector<std::string> exif = ExifCells(params);
        for (const auto& r : exifRows)
            exif[static_cast<size_t>(r.row - 1)] = text;
        ExifGridToParams(exif, ".", params);
        std::vector<std::string> iptc = IptcCells(params);
        std::vector<size_t> iptcRows;
        for (size_t row = 0; row < IptcItems.size(); ++row) {
            if (text.size() <= static_cast<size_t>(IptcItems[row].maxBytes) &&
                exiv2Iptc.count(IptcItems[row].dataset)) {
                iptc[row] = text;
                iptcRows.push_back(row);
            }
        }
        ASSERT_GE(iptcRows.size(), 15u);
        IptcGridToParams(iptc, params);
        const std::string saved = folder.Path() + "/saved.jpg";
        Save(jpeg, params, saved);

        const OracleTags tags = Read(saved);
        for (const auto& r : exifRows) {
            EXPECT_EQ(tags.exiftool.count(r.exiftool) ? tags.exiftool.at(r.exiftool) : "", text)
                << r.exiftool;
            EXPECT_EQ(tags.exiv2.count(r.exiv2) ? tags.exiv2.at(r.exiv2) : "", text) << r.exiv2;
        }
        for (const size_t row : iptcRows) {
            const std::string key = "Iptc.Application2." + exiv2Iptc.at(IptcItems[row].dataset);
            EXPECT_EQ(tags.exiv2.count(key) ? tags.exiv2.at(key) : "", text) << key;
        }
        EXPECT_EQ(tags.exiftool.count("[IPTC] CodedCharacterSet")
                      ? tags.exiftool.at("[IPTC] CodedCharacterSet")
                      : "",
                  "UTF8");
        EXPECT_EQ(
            tags.exiftool.count("[IPTC] ObjectName") ? tags.exiftool.at("[IPTC] ObjectName") : "",
            text);
        // And the grids show it again.
        TImageParams back;
        Load(test::Bytes(test::ReadFileBytes(saved)), back);
        EXPECT_EQ(ExifCells(back)[0], text);
        for (const size_t row : iptcRows)
            EXPECT_EQ(IptcCells(back)[row], text) << row;
    }
}

// The XMP properties that other programs show first follow the edits of their IPTC and EXIF
// twins; properties the packet does not hold are not added, the others stay.
TEST(MetadataEditsOracle, XmpTwinsFollowTheEdits) {
    if (!HaveOracles())
        GTEST_SKIP() << "exiftool and exiv2 are installed by scripts/setup";
    test::TempDir folder;
    const std::string source = TaggedJpeg(
        folder.Path(), "xmp.jpg",
        "-IPTC:ObjectName=old -IPTC:Keywords=k1 -EXIF:ImageDescription=old "
        "-XMP:Title=old -XMP:Description=old -XMP:Subject=k1 -XMP:City=Oslo -XMP:Rating=3");
    const std::vector<uint8_t> jpeg = test::Bytes(test::ReadFileBytes(source));
    TImageParams params;
    Load(jpeg, params);
    ASSERT_FALSE(params.XmpPacket.empty());
    std::vector<std::string> iptc = IptcCells(params);
    iptc[0] = "Αθήνα & <co>";
    iptc[2] = "k2; k3";
    iptc[14] = "new source";  // Source: the packet has no photoshop:Source
    IptcGridToParams(iptc, params);
    std::vector<std::string> exif = ExifCells(params);
    exif[0] = "Müller's";
    ExifGridToParams(exif, ".", params);
    const std::string saved = folder.Path() + "/saved.jpg";
    Save(jpeg, params, saved);
    const std::string xmp =
        "exiftool -q -q -s2 -XMP:Title -XMP:Description -XMP:Subject -XMP:City -XMP:Source "
        "-XMP:Rating ";
    EXPECT_EQ(CommandOutput(xmp + Quote(saved)),
              "Title: Αθήνα & <co>\nDescription: Müller's\nSubject: k2, k3\nCity: Oslo\n"
              "Rating: 3\n");
    EXPECT_EQ(CommandOutput("exiftool -q -q -s2 -validate -warning -error " + Quote(saved)),
              "Validate: OK\n");

    // Clearing the IPTC removes its twins, but for the description, which the EXIF image
    // description still holds.
    params.IptcInfo.Clear();
    ClearIptcXmpTwins(params);
    Save(jpeg, params, saved);
    EXPECT_EQ(CommandOutput(xmp + Quote(saved)), "Description: Müller's\nRating: 3\n");
}

}  // namespace
}  // namespace kn
