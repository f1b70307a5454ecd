// Our TIFF reader against files that exiftool wrote, in both byte orders: every field equals what
// exiftool put there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "metadata/TiffDecoder.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using namespace std::string_view_literals;

const char* const kExiftool = "/usr/bin/exiftool";
const char* const kConvert = "/usr/bin/convert-im6.q16";

// Runs the command through a shell and returns everything it printed on stdout. A failed popen
// gives an empty string, and the exit status is dropped with the pipe. Trailing newlines and
// carriage returns are stripped, so a single value printed by exiftool compares equal to a bare
// literal.
std::string RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, n);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// True only when the file exists and the current user may execute it. Used to decide whether the
// suite can run at all.
bool Executable(const char* path) {
    return access(path, X_OK) == 0;
}

// One byte order under test. `mark` is the two bytes a TIFF of that order must start with; it is
// also used as the test name suffix.
struct Fixture {
    const char* name;
    const char* endian;  // for ImageMagick's TIFF writer
    std::string_view mark;
};

const Fixture kFixtures[] = {
    {"little_endian.tif", "lsb", "II"},
    {"big_endian.tif", "msb", "MM"},
};

class ExiftoolFixture : public testing::TestWithParam<Fixture> {
protected:
    // Runs once for the whole suite. When either tool is missing, `dir_` stays null and SetUp
    // skips every test instead of failing. Otherwise, for each byte order, convert writes an 8x8
    // gray TIFF and exiftool then rewrites its tags in place. The output of both commands is
    // ignored, so a failed write only shows up as failed assertions. The `#` suffix makes exiftool
    // take the numeric value as given.
    static void SetUpTestSuite() {
        if (!Executable(kExiftool) || !Executable(kConvert)) {
            return;
        }
        dir_ = new test::TempDir();
        for (const Fixture& f : kFixtures) {
            const std::string path = dir_->File(f.name);
            RunCommand(std::string(kConvert) + " -size 8x8 xc:gray -define tiff:endian=" +
                       f.endian + " '" + path + "' 2>&1");
            RunCommand(
                std::string(kExiftool) +
                " -q -overwrite_original -Make=KelvoCam '-Model=Model K1' -Orientation#=6"
                " -XResolution=72 -YResolution=72 -ResolutionUnit#=3"
                " '-DateTimeOriginal=2024:05:06 07:08:09' -ExposureTime=1/250 -FNumber=2.8"
                " -ISO=200 -ExposureCompensation=-0.7"
                " -GPSLatitude=48.8566 -GPSLatitudeRef=N -GPSLongitude=2.3522 -GPSLongitudeRef=W"
                " -GPSAltitude=35.5 '-GPSAltitudeRef#=1'"
                " -IPTC:CodedCharacterSet=UTF8 '-IPTC:ObjectName=Object name'"
                " -IPTC:Keywords=one -IPTC:Keywords=two '-IPTC:Caption-Abstract=A caption'"
                " '-IPTC:By-line=Zo\xC3\xAB' '-XMP:Title=A title' '" +
                path + "' 2>&1");
        }
    }
    // Frees the shared directory after the last test and resets the pointer, so a later suite
    // setup starts from null.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!dir_) {
            GTEST_SKIP() << "exiftool or ImageMagick is not installed";
        }
    }

    std::string Path() const { return dir_->File(GetParam().name); }
    // Asks exiftool for one tag of the current file. `-s3` prints the value alone and `-n` prints
    // it unconverted. This is used for fields the setup never set, where the expected value is
    // whatever exiftool itself wrote.
    std::string Exiftool(const std::string& tag) const {
        return RunCommand(std::string(kExiftool) + " -s3 -n -" + tag + " '" + Path() + "'");
    }

    static test::TempDir* dir_;
};

test::TempDir* ExiftoolFixture::dir_ = nullptr;

// Names the instances after the byte-order mark, giving the suffixes II and MM.
INSTANTIATE_TEST_SUITE_P(Tiff, ExiftoolFixture, testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.mark); });

// Degrees plus minutes over 60 plus seconds over 3600. For example, {48, 51, 23.76} gives 48 +
// 0.85 + 0.0066 = 48.8566.
double Degrees(const std::array<double, 3>& dms) {
    return dms[0] + dms[1] / 60 + dms[2] / 3600;
}

TEST_P(ExiftoolFixture, FieldsEqualWhatExiftoolWrote) {
    const std::string bytes = test::ReadFileBytes(Path());
    // Confirms the file really has the requested byte order before decoding it, so a writer that
    // ignored the endian define fails here rather than silently testing one order twice.
    ASSERT_EQ(bytes.substr(0, 2), GetParam().mark);
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    TImageParams p;
    TProgressRecord progress;
    int count = 0;
    // Decodes parameters only. `count` receives the number of images found, which is 1 for these
    // single-page files.
    DecodeTiffStream(nullptr, stream, count, p, progress, {.ParamsOnly = true, .NoAlpha = true});

    EXPECT_FALSE(progress.Aborting);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(p.HasExif);
    EXPECT_EQ(p.Width, 8);
    EXPECT_EQ(p.Height, 8);
    EXPECT_EQ(p.TiffLittleEndian, GetParam().mark == "II");

    // IFD0.
    EXPECT_EQ(p.Make, "KelvoCam");
    EXPECT_EQ(p.Model, "Model K1");
    EXPECT_EQ(p.Orientation, 6);
    EXPECT_EQ(p.ResolutionUnit, 3);
    // With ResolutionUnit 3 the stored 72 is scaled by 2.54 to 182.88. DpiX and DpiY expect 182,
    // so the fraction is truncated, not rounded.
    EXPECT_DOUBLE_EQ(p.XResolution, 72 * 2.54);
    EXPECT_EQ(p.DpiX, 182);
    EXPECT_EQ(p.DpiY, 182);

    // EXIF.
    EXPECT_EQ(p.DateTimeOriginal, "2024:05:06 07:08:09");
    EXPECT_DOUBLE_EQ(p.ExposureTime, 1.0 / 250);
    EXPECT_DOUBLE_EQ(p.FNumber, 2.8);
    EXPECT_EQ(p.ISOSpeedRatings[0], 200);
    EXPECT_DOUBLE_EQ(p.ExposureBiasValue, -0.7);
    EXPECT_EQ(p.ExifVersion, Exiftool("ExifVersion"));

    // GPS: references keep their terminating zero.
    std::string version = Exiftool("GPSVersionID");
    std::replace(version.begin(), version.end(), ' ', '.');
    EXPECT_EQ(p.GPSVersionID, version);
    // The two-character views include the zero, so the reference must be stored with its
    // terminator, not trimmed.
    EXPECT_EQ(p.GPSLatitudeRef, "N\0"sv);
    EXPECT_EQ(p.GPSLongitudeRef, "W\0"sv);
    EXPECT_NEAR(Degrees(p.GPSLatitude), 48.8566, 1e-9);
    EXPECT_NEAR(Degrees(p.GPSLongitude), 2.3522, 1e-9);
    EXPECT_DOUBLE_EQ(p.GPSAltitude, 35.5);
    EXPECT_EQ(p.GPSAltitudeRef, "1");

    // IPTC, as the bytes stored.
    const TIPTCInfoList& iptc = p.IptcInfo;
    // A list that has just been read must not count as edited.
    EXPECT_FALSE(iptc.UserChanged());
    // The record 2 datasets 5, 120 and 80 are the ones the setup wrote by name. Each must hold
    // exactly the bytes exiftool stored, the UTF-8 By-line included.
    EXPECT_EQ(iptc.TextOf(iptc.FindItem(2, 5)), "Object name");
    EXPECT_EQ(iptc.TextOf(iptc.FindItem(2, 120)), "A caption");
    EXPECT_EQ(iptc.TextOf(iptc.FindItem(2, 80)), "Zo\xC3\xAB");
    std::vector<std::string> keywords;
    // Keywords repeat under one dataset, so every item is walked. Each record 2, dataset 25 entry
    // is collected in stored order.
    for (int32_t i = 0; i < iptc.Count(); ++i) {
        if (iptc.RecordOf(i) == 2 && iptc.DatasetOf(i) == 25) {
            keywords.push_back(iptc.TextOf(i));
        }
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"one", "two"}));

    // XMP: the packet as stored.
    EXPECT_NE(p.XmpPacket.find("A title"), std::string::npos);
    // The packet must start at its xpacket header, with nothing before it.
    EXPECT_EQ(p.XmpPacket.find("<?xpacket begin"), 0u);
}

}  // namespace
}  // namespace kn
