// Real camera and phone files (tests/metadata/camera, see its README) through the save a notebook
// does: metadata loaded, the record copied, the segments rewritten around the unchanged scan.
// exiftool and exiv2 read each file before and after: an unedited save changes no tag, an edit
// changes only the edited tag, and saving the saved file again gives the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "platform/bitmap/ImageBitmap.h"
#include "tests/metadata/ExiftoolTags.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Difference;
using test::ExiftoolTags;
using test::Exiv2Tags;
using test::Lines;

const std::string kCameraFolder = KN_CAMERA_FIXTURES;

std::vector<uint8_t> ReadFixture(const std::string& name) {
    return test::Bytes(test::ReadFileBytes(kCameraFolder + "/" + name));
}

// The record as the editor loads a JPEG file for its notebook.
void Load(const std::vector<uint8_t>& jpeg, TImageParams& params) {
    params.ResetMetadata();
    TProgressRecord progress;
    TJpegReadOptions options;
    options.ParamsOnly = true;
    DecodeJpegStream(jpeg, nullptr, params, progress, options);
}

// Saved as a notebook saves an image whose pixels are unchanged: from a copy of the record, the
// scan copied as it is.
template <class Edit>
std::vector<uint8_t> Save(const std::vector<uint8_t>& jpeg, Edit&& edit) {
    TImageParams loaded;
    Load(jpeg, loaded);
    TImageParams copy;
    copy.CopyAllFrom(loaded);
    edit(copy);
    std::vector<uint8_t> out;
    TVectorSink sink(out);
    RewriteJpegSegments(jpeg, copy, sink);
    return out;
}

std::vector<uint8_t> Save(const std::vector<uint8_t>& jpeg) {
    return Save(jpeg, [](TImageParams&) {});
}

// Everything from the start of scan on, found by walking the segments.
std::string ScanOf(const std::vector<uint8_t>& jpeg) {
    size_t p = 2;
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF && jpeg[p + 1] != 0xDA) {
        p += 2 + (size_t{jpeg[p + 2]} << 8 | jpeg[p + 3]);
    }
    return test::Text(jpeg).substr(std::min(p, jpeg.size()));
}

bool StartsWith(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

class CameraFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"exiftool", "exiv2"}) {
            if (test::CommandOutput(std::string("command -v ") + tool).empty()) {
                GTEST_SKIP() << "exiftool and exiv2 are installed by scripts/setup";
            }
        }
        files_ = test::CameraFileNames(kCameraFolder);
        ASSERT_GE(files_.size(), 10u);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir_.File(name);
        test::WriteFileBytes(path, test::Text(bytes));
        return path;
    }

    test::TempDir dir_;
    std::vector<std::string> files_;
};

TEST_F(CameraFiles, AnUneditedSaveKeepsEveryTagAndSavesAgainToTheSameBytes) {
    for (const std::string& name : files_) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> original = ReadFixture(name);
        const std::vector<uint8_t> saved = Save(original);
        const std::string before = kCameraFolder + "/" + name;
        const std::string after = Write("saved_" + name, saved);

        const auto tagsBefore = ExiftoolTags(before);
        const auto tagsAfter = ExiftoolTags(after);
        EXPECT_GT(tagsBefore.size(), 10u);
        EXPECT_EQ(Difference(tagsBefore, tagsAfter), std::vector<std::string>{})
            << "lost or changed:" << Lines(Difference(tagsBefore, tagsAfter));
        EXPECT_EQ(Difference(tagsAfter, tagsBefore), std::vector<std::string>{})
            << "added or changed:" << Lines(Difference(tagsAfter, tagsBefore));
        EXPECT_EQ(Exiv2Tags(after), Exiv2Tags(before));

        // Loaded again and saved again: the same bytes.
        EXPECT_TRUE(Save(saved) == saved) << "a second save differs";
        // And the scan is the original's, byte for byte.
        EXPECT_TRUE(ScanOf(saved) == ScanOf(original));
    }
}

// Each row changes one field; exiftool sees that one tag change and nothing else, maker notes,
// GPS and the thumbnail included. Make keeps its maker's name in front, by which exiftool picks
// the maker-note layout of some makers.
TEST_F(CameraFiles, AnEditChangesOnlyTheEditedTag) {
    struct Row {
        const char* what;
        void (*edit)(TImageParams&);
        const char* tag;  // the line prefix of the edited tag
        const char* value;
    };
    const Row rows[] = {
        {"Make edited", [](TImageParams& p) { p.Make += " edited"; }, "[IFD0] Make: ", nullptr},
        {"Artist added", [](TImageParams& p) { p.Artist = "Kelvo Notebook tester"; },
         "[IFD0] Artist: ", "Kelvo Notebook tester"},
        {"DateTimeOriginal edited",
         [](TImageParams& p) { p.DateTimeOriginal = "2001:02:03 04:05:06"; },
         "[ExifIFD] DateTimeOriginal: ", "2001:02:03 04:05:06"},
        {"ExifVersion edited", [](TImageParams& p) { p.ExifVersion = "0232"; },
         "[ExifIFD] ExifVersion: ", "0232"},
    };
    for (const std::string& name : files_) {
        const std::vector<uint8_t> original = ReadFixture(name);
        TImageParams loaded;
        Load(original, loaded);
        if (!loaded.HasExif) {
            continue;
        }
        const auto before = ExiftoolTags(kCameraFolder + "/" + name);
        const auto warningsBefore = test::ExiftoolWarnings(kCameraFolder + "/" + name);
        for (const Row& row : rows) {
            SCOPED_TRACE(name + ": " + row.what);
            const std::vector<uint8_t> saved = Save(original, row.edit);
            const std::string path = Write("edited_" + name, saved);
            const auto after = ExiftoolTags(path);
            // What we wrote validates as well as the camera's file did.
            for (const std::string& warning : test::ExiftoolWarnings(path)) {
                EXPECT_TRUE(warningsBefore.count(warning)) << "new warning: " << warning;
            }
            const auto notEdited = [&row](const std::string& line) {
                return !StartsWith(line, row.tag);
            };
            std::vector<std::string> lost = Difference(before, after);
            std::vector<std::string> added = Difference(after, before);
            lost.erase(std::remove_if(lost.begin(), lost.end(), std::not_fn(notEdited)),
                       lost.end());
            const auto edited = std::find_if(added.begin(), added.end(), std::not_fn(notEdited));
            ASSERT_NE(edited, added.end()) << "the edited tag is not there";
            if (row.value != nullptr) {
                EXPECT_EQ(*edited, std::string(row.tag) + row.value);
            }
            added.erase(std::remove_if(added.begin(), added.end(), std::not_fn(notEdited)),
                        added.end());
            // A file without an EXIF directory that gets one gets what EXIF requires in it.
            const bool hadExifDirectory =
                std::any_of(before.begin(), before.end(),
                            [](const std::string& line) { return StartsWith(line, "[ExifIFD]"); });
            if (!hadExifDirectory) {
                const auto required = [](const std::string& line) {
                    for (const char* tag :
                         {"ExifVersion:", "ComponentsConfiguration:", "FlashpixVersion:",
                          "ColorSpace:", "ExifImageWidth:", "ExifImageHeight:"}) {
                        if (StartsWith(line, std::string("[ExifIFD] ") + tag)) {
                            return true;
                        }
                    }
                    return false;
                };
                added.erase(std::remove_if(added.begin(), added.end(), required), added.end());
            }
            EXPECT_EQ(lost, std::vector<std::string>{}) << "lost or changed:" << Lines(lost);
            EXPECT_EQ(added, std::vector<std::string>{}) << "added or changed:" << Lines(added);
            EXPECT_TRUE(Save(saved) == saved) << "a second save differs";
        }
    }
}

TEST_F(CameraFiles, AFileWithOnlyAGpsTimeGetsNoPositionAfterAnEdit) {
    const std::vector<uint8_t> original = ReadFixture("gps_time_only.jpg");
    const std::vector<uint8_t> saved =
        Save(original, [](TImageParams& p) { p.Model = "GPS time only, edited"; });
    std::vector<std::string> gps;
    for (const std::string& line : ExiftoolTags(Write("edited.jpg", saved))) {
        if (StartsWith(line, "[GPS]")) {
            gps.push_back(line);
        }
    }
    EXPECT_EQ(gps, (std::vector<std::string>{"[GPS] GPSDateStamp: 2024:05:06",
                                             "[GPS] GPSTimeStamp: 10:20:30"}));
}

}  // namespace
}  // namespace kn
