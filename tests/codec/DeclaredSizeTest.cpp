// Files whose headers claim pictures that their bytes cannot hold, or that together pass the
// pixel cap, are refused from the headers before a decoder allocates a pixel. Every size here is
// within the cap for one picture (14000 x 14000 is 196 million pixels): a decoder would take
// gigabytes for a file of a few hundred bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/ImageCodec.h"
#include "codec/Thumbnail.h"
#include "metadata/ImageParams.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "tests/codec/HostileImages.h"
#include "tests/metadata/JpegTestFiles.h"
#include "tests/support/ChildPeak.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using namespace test;  // the hostile files

// A small baseline JPEG claiming side x side, the bytes FF 00 standing behind its start of image.
std::string StuffedZeroAfterStart(uint32_t side) {
    const std::string jpeg =
        test::WithFrameSize(test::Text(test::PlainJpeg(test::Gradient(12, 8))), side, side);
    return jpeg.substr(0, 2) + std::string("\xFF\x00", 2) + jpeg.substr(2);
}

TEST(DeclaredSizeTest, HeadersClaimingWhatTheFileCannotHoldAreRefusedBeforeDecoding) {
    test::TempDir dir;
    const std::string png = Png(kSide);
    const struct {
        const char* name;
        std::string bytes;
        bool all;             // every picture of the file, as adding images asks
        const char* problem;  // what the refusal says
    } rows[] = {
        {"plain.bmp", Bmp(0, 24, 154), false, "damaged"},
        {"rle.bmp", Bmp(1, 8, 154 + 1024), false, "damaged"},
        {"empty.png", png, false, "damaged"},
        {"canvas.gif", Gif(), true, "damaged"},
        {"one.ico", Ico({png}), true, "damaged"},
        // Each picture alone is within the cap; the three together are not.
        {"three.ico", Ico({png, png, png}), true, "together are too large"},
        {"plain.tif", Tiff({kSide}, 1), false, "damaged"},
        {"pages.tif", Tiff({9000, 9000, 9000}, 5), true, "together are too large"},
        {"lzw.tif", Tiff({kSide}, 5), false, "damaged"},
        {"raw.psd", Psd(), false, "damaged"},
        {"plain.tga", Tga(2), false, "damaged"},
        {"rle.tga", Tga(10), false, "damaged"},
        {"rle.pcx", Pcx(), false, "damaged"},
        {"frame.jpg",
         test::WithFrameSize(test::Text(test::PlainJpeg(test::Gradient(12, 8))), kSide, kSide),
         false, "damaged"},
        // libjpeg passes over the stuffed zero behind the start of image to the frame: so must
        // the probe.
        {"stuffed-zero.jpg", StuffedZeroAfterStart(kSide), false, "damaged"},
        {"huge.jp2", Jpeg2000(20000, 20000), false, "too large"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        try {
            if (row.all) {
                LoadAllImagesFile(path);
            } else {
                TImageParams params;
                LoadImageFile(path, params);
            }
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(row.problem), std::string::npos) << message;
        }
    }
}

enum class Load { One, All, Thumbnail };

// Each file is loaded in a child whose decode budget is 512 MB: it is refused with its message,
// or loads, and the child's peak memory stays far below what the file claims.
TEST(DeclaredSizeTest, HostileFilesAreRefusedOrLoadedWithinTheDecodeBudget) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        Load load;
        const char* outcome;  // what the refusal says, or "loaded N"
    } rows[] = {
        {"flat.j2k", Jpeg2000(10000, 10000), Load::One, "is too large to open here: it needs "},
        {"tiles.j2k", Jpeg2000(10000, 1), Load::One, "damaged"},
        {"zstd.tif", Tiff({kSide}, 50000), Load::One, "damaged"},
        {"lzma.tif", Tiff({kSide}, 34925), Load::All, "damaged"},
        {"unknown.tif", Tiff({64}, 12345), Load::One, "compression 12345 is none we read"},
        {"scans.jpg", test::ProgressiveWithScans(600), Load::Thumbnail, "scans, more than its 3"},
        {"coefficients.jpg", test::ProgressiveClaiming(14000, 650000), Load::Thumbnail,
         "is too large to open here: it needs "},
        {"frames.gif", AnimatedGif(1000, 200), Load::All, "is too large to open here: it needs "},
        {"small-frames.gif", AnimatedGif(200, 200), Load::All, "loaded 200"},
        // Valid pictures within the pixel cap whose decodes would take gigabytes.
        {"rle.bmp", RleBmp(10000), Load::One, "is too large to open here: it needs 1527 MB."},
        {"deep.png", DeepPng(6000), Load::One, "is too large to open here: it needs 687 MB."},
        {"deep.ico", Ico({DeepPng(6000)}), Load::All,
         "is too large to open here: it needs 687 MB."},
        {"progressive.jpg", test::ProgressiveWithScans(0), Load::Thumbnail, "loaded 1"},
        {"stuffed-zero.jpg", StuffedZeroAfterStart(kSide), Load::One, "damaged"},
        {"stuffed-zero-thumbnail.jpg", StuffedZeroAfterStart(kSide), Load::Thumbnail, "damaged"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        const test::ChildOutcome outcome = test::RunInChild([&](std::string& report) {
            SetDecodeBudgetBytes(uint64_t{512} << 20);
            try {
                size_t pictures = 1;
                TImageParams params;
                switch (row.load) {
                    case Load::One:
                        LoadImageFile(path, params);
                        break;
                    case Load::All:
                        pictures = LoadAllImagesFile(path).size();
                        break;
                    case Load::Thumbnail:
                        LoadThumbnailFile(path, 120, params);
                        break;
                }
                report = "loaded " + std::to_string(pictures);
                return 0;
            } catch (const Error& e) {
                report = e.what();
                return 1;
            }
        });
        EXPECT_LT(outcome.peakMb, 1024);
        EXPECT_NE(outcome.report.find(row.outcome), std::string::npos) << outcome.report;
        if (outcome.exitCode == 1) {
            EXPECT_NE(outcome.report.find(path), std::string::npos) << outcome.report;
        }
    }
}

// A refusal for memory says how much the file needs; what fits the budget is decoded.
TEST(DeclaredSizeTest, TheBudgetDecidesAndTheMessageNamesTheNeed) {
    test::TempDir dir;
    const std::string path = dir.File("frames.gif");
    const std::string gif = AnimatedGif(300, 20);
    test::WriteFileBytes(path, gif);
    // 20 frames kept at four bytes a pixel (7,200,000 bytes), Qt's canvas, the frame it paints
    // and their conversion at work (1,080,000 bytes), the copies of the frames handed back
    // (7,200,000 bytes) and the file's own bytes.
    const uint64_t need = 7'200'000 + 1'080'000 + 7'200'000 + gif.size();
    SetDecodeBudgetBytes(need - 1);
    try {
        LoadAllImagesFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const TooLargeToOpen& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + path + "\" is too large to open here: it needs " +
                                             std::to_string((need + (1 << 20) - 1) >> 20) + " MB.");
    }
    SetDecodeBudgetBytes(need);
    EXPECT_EQ(LoadAllImagesFile(path).size(), 20u);
    EXPECT_EQ(AdmittedDecodeBytes(), 0u);
    SetDecodeBudgetBytes(0);
}

// A decode that runs past the time its size allows is given up with a message naming the file:
// here every decode is given a few nanoseconds.
TEST(DeclaredSizeTest, ADecodePastItsTimeIsGivenUp) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        Load load;
    } rows[] = {
        {"progressive.jpg", test::ProgressiveWithScans(0), Load::Thumbnail},
        {"baseline.jpg", test::Text(test::PlainJpeg(test::Gradient(640, 480))), Load::One},
        {"frames.gif", AnimatedGif(64, 20), Load::All},
    };
    SetDecodeTimeScale(1e-9);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File(row.name);
        test::WriteFileBytes(path, row.bytes);
        try {
            TImageParams params;
            switch (row.load) {
                case Load::One:
                    LoadImageFile(path, params);
                    break;
                case Load::All:
                    LoadAllImagesFile(path);
                    break;
                case Load::Thumbnail:
                    LoadThumbnailFile(path, 120, params);
                    break;
            }
            ADD_FAILURE() << "loaded";
        } catch (const TookTooLong& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + path + "\" took too long to open.");
        }
        EXPECT_EQ(AdmittedDecodeBytes(), 0u);
    }
    SetDecodeTimeScale(0);
    TImageParams params;
    EXPECT_EQ(LoadImageFile(dir.File("baseline.jpg"), params).Width(), 640);
}

}  // namespace
}  // namespace kn
