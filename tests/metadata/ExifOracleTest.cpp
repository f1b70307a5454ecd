// The EXIF blocks we build, spliced into a small JPEG and read by two independent readers,
// exiftool and exiv2: every tag they report carries the value the record meant.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "metadata/ExifBlock.h"
#include "metadata/ThumbnailJpeg.h"
#include "tests/metadata/ExifRecords.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// Builds one EXIF block from a filled record, splices it into a small JPEG and has exiftool and
// exiv2 read the file back. Each reader test parses the tool's output line by line, keeps only the
// IFD0, Exif and GPS groups, and checks every reported tag against a table of expected values:
// text exactly, numbers within a relative tolerance. A tag reported but absent from the table
// fails, and so does a table row never reported. SetUp writes the file afresh for each test, after
// skipping when either tool is missing, so the tables must match whatever OracleRecord puts in the
// record.
struct PipeClose {
    void operator()(FILE* f) const { pclose(f); }
};

// Runs the command through popen and reads its standard output to the end in 4096-byte chunks; a
// command that cannot be started yields an empty string, the same as one that prints nothing.
// PipeClose closes the pipe when the function returns.
std::string RunCommand(const std::string& command) {
    std::unique_ptr<FILE, PipeClose> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        return {};
    }
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) {
        out.append(buffer, n);
    }
    return out;
}

// The shell's command -v prints something only for a tool it finds, so any output counts as
// installed; its errors go to /dev/null so they never count as output.
bool Installed(const char* tool) {
    return RunCommand(std::string("command -v ") + tool + " 2>/dev/null").size() > 0;
}

// A small JPEG whose only metadata segment is our EXIF block, right behind its SOI.
std::string JpegWithExif(const std::vector<uint8_t>& block) {
    // The encoded gradient supplies a valid scan to carry the block; only its first two bytes, the
    // SOI marker, are taken before the new segment.
    const std::vector<uint8_t> jpeg = EncodeThumbnailJpeg(test::GradientPicture(32, 24), 90);
    std::string out(jpeg.begin(), jpeg.begin() + 2);
    out += "\xFF\xE1";
    // The APP1 length is big-endian and counts its own two bytes: a 1000-byte block gives 1002,
    // written as 0x03 0xEA. It fits the two bytes only while the block is at most 65533 bytes.
    out += static_cast<char>((block.size() + 2) >> 8);
    out += static_cast<char>((block.size() + 2) & 0xFF);
    out.append(block.begin(), block.end());
    // By default everything after SOI follows; when the byte after the first marker's 0xFF is
    // 0xE0, rest also skips that APP0 segment, its marker and length-counted body, so the block
    // stays the file's only metadata segment.
    size_t rest = 2;
    if (jpeg[3] == 0xE0) {
        rest = 4 + (jpeg[4] << 8 | jpeg[5]);  // the JFIF segment is left out
    }
    out.append(jpeg.begin() + static_cast<ptrdiff_t>(rest), jpeg.end());
    return out;
}

// The record the oracles read: every directory, the GPS references as a camera stores them
// (a letter and its zero), and a thumbnail.
void OracleRecord(TImageParams& p) {
    test::FillExifRecord(p);
    // refs pairs with fields by index; each field gets its letter plus a zero byte, so the stored
    // ASCII value is two bytes long while the expectation tables list just the letter.
    const std::string refs[] = {"N", "E", "A", "2", "K", "T", "M", "N", "E", "T", "K"};
    std::string* fields[] = {&p.GPSLatitudeRef,     &p.GPSLongitudeRef,    &p.GPSStatus,
                             &p.GPSMeasureMode,     &p.GPSSpeedRef,        &p.GPSTrackRef,
                             &p.GPSImgDirectionRef, &p.GPSDestLatitudeRef, &p.GPSDestLongitudeRef,
                             &p.GPSDestBearingRef,  &p.GPSDestDistanceRef};
    for (size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = refs[i] + '\0';
    }
    // These set the destination latitude and speed that the expectation tables list among the
    // written GPS values.
    p.GPSDestLatitude = {10, 20, 30};
    p.GPSSpeed = 3.5;
    p.ExifThumbnail = std::make_unique<TImageBitmap>(test::GradientPicture(160, 120));
}

using Expected = std::variant<std::string, std::vector<double>>;

// Splits the tool's value on whitespace and reads each word as a number, a slash meaning a
// quotient: "59/1 56/1 1250/100" gives 59, 56, 12.5. A word std::stod cannot parse throws, which
// fails the test.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        const size_t slash = word.find('/');
        if (slash == std::string::npos) {
            out.push_back(std::stod(word));
        } else {
            out.push_back(std::stod(word.substr(0, slash)) / std::stod(word.substr(slash + 1)));
        }
    }
    return out;
}

// A text expectation is compared exactly; a numeric one needs the same count of values and then
// each within 1e-8 times its magnitude, floored at 1e-8 absolute: 5000.5 allows about 5e-5, while
// 0.329 allows 1e-8.
void ExpectValue(const std::string& key, const std::string& got, const Expected& expected) {
    if (const auto* text = std::get_if<std::string>(&expected)) {
        EXPECT_EQ(got, *text) << key;
        return;
    }
    const auto& numbers = std::get<std::vector<double>>(expected);
    const std::vector<double> values = Numbers(got);
    ASSERT_EQ(values.size(), numbers.size()) << key << ": " << got;
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_NEAR(values[i], numbers[i], 1e-8 * std::max(1.0, std::fabs(numbers[i])))
            << key << " " << i;
    }
}

class ExifOracle : public ::testing::Test {
protected:
    // Skips before building anything, then requires the build to succeed, since every test reads
    // the file written here.
    void SetUp() override {
        if (!Installed("exiftool") || !Installed("exiv2")) {
            GTEST_SKIP() << "exiftool and exiv2 are installed by scripts/setup";
        }
        OracleRecord(record_);
        std::vector<uint8_t> block;
        ASSERT_TRUE(BuildExifBlock(record_, block, true));
        path_ = dir_.File("oracle.jpg");
        test::WriteFileBytes(path_, JpegWithExif(block));
    }

    TImageParams record_;
    test::TempDir dir_;
    std::string path_;
};

// Tags both tools report under the same name and with the same value; each test copies these rows
// and adds its own. The static map is built on first use.
const std::map<std::string, Expected>& CommonExpectations() {
    using V = std::vector<double>;
    static const std::map<std::string, Expected> rows = {
        {"ImageDescription", "A lake at dawn"},
        {"Make", "Kelvo"},
        {"Model", "Camera One"},
        {"Orientation", V{1}},
        {"XResolution", V{72}},
        {"YResolution", V{72}},
        {"ResolutionUnit", V{2}},
        {"Software", "Kelvo Notebook"},
        {"Artist", "A. Person"},
        {"WhitePoint", V{0.3127, 0.329}},
        {"YCbCrPositioning", V{1}},
        {"ReferenceBlackWhite", V{0, 255, 128, 255, 128, 255}},
        {"Rating", V{3}},
        {"Copyright", "(c) A. Person"},
        {"ExposureTime", V{1.0 / 250}},
        {"FNumber", V{2.8}},
        {"ExposureProgram", V{2}},
        {"ExifVersion", "0230"},
        {"ComponentsConfiguration", V{1, 2, 3, 0}},
        {"DateTimeOriginal", "2024:05:06 07:08:09"},
        {"BrightnessValue", V{-1.25}},
        {"MeteringMode", V{5}},
        {"Flash", V{16}},
        {"FocalLength", V{35}},
        {"ColorSpace", V{1}},
        {"FocalPlaneXResolution", V{5000.5}},
        {"FileSource", V{3}},
        {"SceneType", V{1}},
        {"ExposureMode", V{0}},
        {"WhiteBalance", V{1}},
        {"DigitalZoomRatio", V{1.5}},
        {"SceneCaptureType", V{0}},
        {"Contrast", V{0}},
        {"ImageUniqueID", "0123456789ABCDEF0123456789ABCDEF"},
        {"GPSVersionID", V{2, 2, 0, 0}},
        {"GPSLatitudeRef", "N"},
        {"GPSLongitudeRef", "E"},
        {"GPSAltitudeRef", V{1}},
        {"GPSAltitude", V{12.5}},
        {"GPSSatellites", "7 satellites"},
        {"GPSStatus", "A"},
        {"GPSMeasureMode", "2"},
        {"GPSSpeedRef", "K"},
        {"GPSSpeed", V{3.5}},
        {"GPSTrackRef", "T"},
        {"GPSImgDirectionRef", "M"},
        {"GPSMapDatum", "WGS-84"},
        {"GPSDestLatitudeRef", "N"},
        {"GPSDestLongitudeRef", "E"},
        {"GPSDestBearingRef", "T"},
        {"GPSDestDistanceRef", "K"},
        {"GPSDateStamp", "2024:05:06"},
        // The GPS fields left at their absent values (DOP, track, image direction, destination
        // longitude, bearing and distance) are not written: a reader reporting them fails.
    };
    return rows;
}

TEST_F(ExifOracle, ExiftoolReadsWhatWeMeant) {
    using V = std::vector<double>;
    std::map<std::string, Expected> rows = CommonExpectations();
    // exiftool's own names, and the values it converts even in numeric mode (APEX to seconds
    // and f-numbers, coordinates to degrees).
    const std::map<std::string, Expected> own = {
        {"ModifyDate", "2024:05:06 07:08:09"},
        {"CreateDate", "2024:05:06 07:08:09"},
        {"ISO", V{200}},
        {"ShutterSpeedValue", V{std::pow(2, -7.965784)}},
        {"ApertureValue", V{std::pow(2, 2.970854 / 2)}},
        {"MaxApertureValue", V{std::pow(2, 2.8 / 2)}},
        {"ExposureCompensation", V{-0.3333333333}},
        {"UserComment", "Утро"},
        {"SubSecTimeOriginal", "42"},
        {"FlashpixVersion", "0100"},
        {"ExifImageWidth", V{4000}},
        {"ExifImageHeight", V{3000}},
        {"FocalLengthIn35mmFormat", V{52}},
        {"XPTitle", "Озеро"},
        {"XPKeywords", "lake;dawn"},
        {"GPSLatitude", V{59 + 56 / 60.0 + 12.5 / 3600}},
        {"GPSLongitude", V{30 + 18 / 60.0 + 0.25 / 3600}},
        {"GPSDestLatitude", V{10 + 20 / 60.0 + 30 / 3600.0}},
        {"GPSTimeStamp", "07:08:09"},
    };
    // map::insert keeps an existing key, so these rows only add names the common table lacks; none
    // of them repeats a common name.
    rows.insert(own.begin(), own.end());

    // -G1 names each tag's group, -n asks for numeric values, -args prints one -Group:Tag=value
    // line per tag, and -charset exif=cp1251 sets the character set exiftool uses for EXIF text.
    const std::string out =
        RunCommand("exiftool -a -G1 -n -args -charset exif=cp1251 '" + path_ + "'");
    std::set<std::string> seen;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        const size_t equals = line.find('=');
        // The group sits between the leading dash and the first colon, the tag between that colon
        // and the first equals sign: "-GPS:GPSSpeed=3.5" gives group GPS, key GPSSpeed, value 3.5.
        // A value holding colons, as a date does, still parses, since the first colon ends the
        // group.
        if (line.rfind("-", 0) != 0 || colon == std::string::npos || equals == std::string::npos) {
            continue;
        }
        const std::string group = line.substr(1, colon - 1);
        const std::string key = line.substr(colon + 1, equals - colon - 1);
        // Other groups, such as IFD1 with the thumbnail, are not compared against the table.
        if (group != "IFD0" && group != "ExifIFD" && group != "GPS") {
            continue;
        }
        seen.insert(key);
        const auto row = rows.find(key);
        if (row == rows.end()) {
            ADD_FAILURE() << "exiftool reports a tag we did not mean: " << line;
            continue;
        }
        ExpectValue(key, line.substr(equals + 1), row->second);
    }
    // The reverse check: each expected tag must have been reported at least once.
    for (const auto& row : rows) {
        EXPECT_TRUE(seen.count(row.first)) << "not reported: " << row.first;
    }

    // The thumbnail directory: a JPEG with the resolution EXIF asks for there.
    EXPECT_NE(out.find("-IFD1:Compression=6\n"), std::string::npos);
    EXPECT_NE(out.find("-IFD1:XResolution=72\n"), std::string::npos);
    EXPECT_NE(out.find("-IFD1:YResolution=72\n"), std::string::npos);
    EXPECT_NE(out.find("-IFD1:ResolutionUnit=2\n"), std::string::npos);
    // -b writes the thumbnail's raw bytes, which must begin with a JPEG's SOI marker.
    const std::string thumbnail = RunCommand("exiftool -b -ThumbnailImage '" + path_ + "'");
    ASSERT_GE(thumbnail.size(), 4u);
    EXPECT_EQ(thumbnail.substr(0, 2), "\xFF\xD8");
}

// What exiftool's validation may still say: the record's rating stands in IFD0, where the
// programs that write it put it, and exiftool calls that non-standard.
TEST_F(ExifOracle, ExiftoolValidationWarnsOnlyAboutTheRatingsPlace) {
    const std::string allowed[] = {
        "[minor] Non-standard IFD0 tag 0x4746 Rating",
    };
    // Every warning line must contain one of the allowed texts; lines that are empty or start with
    // a digit and mention " Warning" are the count, not a warning.
    const std::string out = RunCommand("exiftool -validate -warning -a -s3 '" + path_ + "'");
    std::istringstream lines(out);
    std::string line;
    int warnings = 0;
    while (std::getline(lines, line)) {
        // The count of warnings comes first.
        if (line.empty() || (std::isdigit(static_cast<unsigned char>(line[0])) &&
                             line.find(" Warning") != std::string::npos)) {
            continue;
        }
        ++warnings;
        bool known = false;
        for (const std::string& a : allowed) {
            known = known || line.find(a) != std::string::npos;
        }
        EXPECT_TRUE(known) << line;
    }
    // The allowed rating warning must appear, which shows the validation ran; an empty output
    // would otherwise pass.
    EXPECT_GT(warnings, 0) << out;  // the run did validate
}

TEST_F(ExifOracle, Exiv2ReadsWhatWeMeant) {
    using V = std::vector<double>;
    // Unlike insert, assignment overwrites, so the rows below replace common ones with the same
    // name, as ExifVersion does.
    std::map<std::string, Expected> rows;
    for (const auto& [key, value] : CommonExpectations()) {
        rows[key] = value;
    }
    const std::map<std::string, Expected> own = {
        {"DateTime", "2024:05:06 07:08:09"},
        {"DateTimeDigitized", "2024:05:06 07:08:09"},
        {"ISOSpeedRatings", V{200}},
        {"ShutterSpeedValue", V{7.965784}},
        {"ApertureValue", V{2.970854}},
        {"MaxApertureValue", V{2.8}},
        {"ExposureBiasValue", V{-0.3333333333}},
        {"SubSecTimeOriginal", "42"},
        // exiv2 shows the versions, of type UNDEFINED as EXIF has them, as their bytes.
        {"ExifVersion", V{48, 50, 51, 48}},
        {"FlashpixVersion", V{48, 49, 48, 48}},
        {"PixelXDimension", V{4000}},
        {"PixelYDimension", V{3000}},
        {"FocalLengthIn35mmFilm", V{52}},
        {"GPSLatitude", V{59, 56, 12.5}},
        {"GPSLongitude", V{30, 18, 0.25}},
        {"GPSDestLatitude", V{10, 20, 30}},
        {"GPSTimeStamp", V{7, 8, 9}},
        {"GPSVersionID", V{2, 2, 0, 0}},
        {"UserComment", "charset=Unicode Утро"},
        // UTF-16 little-endian bytes of the text and a zero unit.
        {"XPTitle", V{30, 4, 55, 4, 53, 4, 64, 4, 62, 4, 0, 0}},
        {"XPKeywords",
         V{108, 0, 97, 0, 107, 0, 101, 0, 59, 0, 100, 0, 97, 0, 119, 0, 110, 0, 0, 0}},
        {"ExifTag", V{}},
        {"GPSTag", V{}},
        {"MakerNote", V{}},
    };
    for (const auto& [key, value] : own) {
        rows[key] = value;
    }

    // -PEkv prints each EXIF tag as its full key followed by its value; -q keeps other messages
    // out of the output.
    const std::string out = RunCommand("exiv2 -q -PEkv '" + path_ + "'");
    std::set<std::string> seen;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // A line reads like "Exif.GPSInfo.GPSSpeed  7/2": the key is the first word and the value
        // the rest after the spaces; the key splits at its last dot into family Exif.GPSInfo and
        // name GPSSpeed.
        std::istringstream words(line);
        std::string fullKey;
        words >> fullKey;
        std::string value;
        std::getline(words >> std::ws, value);
        // Trailing spaces and zero bytes are trimmed, so a stored closing zero does not break a
        // text comparison.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) {
            value.pop_back();  // the comment's closing zero unit
        }
        const std::string family = fullKey.substr(0, fullKey.rfind('.'));
        const std::string key = fullKey.substr(fullKey.rfind('.') + 1);
        if (family != "Exif.Image" && family != "Exif.Photo" && family != "Exif.GPSInfo") {
            continue;
        }
        seen.insert(key);
        const auto row = rows.find(key);
        if (row == rows.end()) {
            ADD_FAILURE() << "exiv2 reports a tag we did not mean: " << line;
            continue;
        }
        // An empty numeric row stands for a tag whose presence is all that is checked; its value
        // is not parsed.
        const auto* numbers = std::get_if<V>(&row->second);
        if (numbers && numbers->empty()) {
            continue;  // pointers and the maker note: present is enough
        }
        ExpectValue(key, value, row->second);
    }
    for (const auto& row : rows) {
        EXPECT_TRUE(seen.count(row.first)) << "not reported: " << row.first;
    }
    // The Thumbnail family is skipped by the loop and checked here; the exact spacing matches
    // exiv2's padded key column, so a change in that layout fails this line.
    EXPECT_NE(out.find("Exif.Thumbnail.JPEGInterchangeFormat "), std::string::npos);
    EXPECT_NE(out.find("Exif.Thumbnail.XResolution                    72/1\n"), std::string::npos)
        << out;
}

}  // namespace
}  // namespace kn
