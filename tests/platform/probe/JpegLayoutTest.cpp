#include "platform/probe/JpegLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/metadata/JpegTestFiles.h"

namespace kn {
namespace {

using test::Gradient;
using test::PlainJpeg;
using test::Text;

std::span<const uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// What a file holds after its JPEG data is no part of it, whatever it looks like; segments are
// skipped by their lengths, so a whole JPEG inside one (an EXIF thumbnail) ends nothing.
TEST(JpegLayoutTest, TheDataEndsAtTheEndOfImageThatEndsItsScans) {
    const std::string baseline = Text(PlainJpeg(Gradient(40, 30)));
    const std::string progressive = Text(PlainJpeg(Gradient(40, 30), 2, true));
    const std::string thumbnail = Text(PlainJpeg(Gradient(8, 8)));
    const std::string withThumbnail =
        baseline.substr(0, 2) + test::SegmentBytes({0xE1, std::string("Exif\0\0", 6) + thumbnail}) +
        baseline.substr(2);
    const std::string trailer = std::string("\xFF\xD9 trailer \xFF\xD8\xFF\xE0", 15) + baseline;
    const struct {
        const char* what;
        std::string bytes;
        uint64_t end;
    } rows[] = {
        {"baseline", baseline, baseline.size()},
        {"baseline and a trailer", baseline + trailer, baseline.size()},
        {"progressive, several scans, and a trailer", progressive + trailer, progressive.size()},
        {"a thumbnail inside a segment", withThumbnail + trailer, withThumbnail.size()},
        {"start of image after a few bytes", "xyz" + baseline + trailer, 3 + baseline.size()},
        // libjpeg passes over stray bytes and stuffed zeros before a marker: so does the walk.
        {"a stuffed zero and stray bytes after the start of image",
         baseline.substr(0, 2) + std::string("\xFF\x00stray\x00", 9) + baseline.substr(2),
         baseline.size() + 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto layout = ReadJpegLayout(Span(row.bytes));
        ASSERT_TRUE(layout);
        EXPECT_TRUE(layout->HasEnd);
        EXPECT_EQ(layout->End, row.end);
        ASSERT_TRUE(layout->Frame);
        EXPECT_EQ(layout->Frame->Width, 40u);
        EXPECT_EQ(layout->Frame->Height, 30u);
        EXPECT_LE(layout->Frame->MinBytes, row.end);
        // The first scan's header ends the part a rewrite of the segments reads whole.
        ASSERT_GT(layout->FirstScanEnd, 4u);
        const size_t sos = row.bytes.rfind("\xFF\xDA", layout->FirstScanEnd);
        ASSERT_NE(sos, std::string::npos);
        const size_t length = static_cast<uint8_t>(row.bytes[sos + 2]) << 8 |
                              static_cast<uint8_t>(row.bytes[sos + 3]);
        EXPECT_EQ(layout->FirstScanEnd, sos + 2 + length);
        // A rewrite of the segments needs no more than that: the walk can stop there.
        const auto head = ReadJpegLayout(Span(row.bytes), true);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->FirstScanEnd, layout->FirstScanEnd);
        EXPECT_EQ(head->End, layout->FirstScanEnd);
    }
}

TEST(JpegLayoutTest, DataWithoutItsEndRunsToTheEndOfTheFile) {
    const std::string baseline = Text(PlainJpeg(Gradient(40, 30)));
    const std::string cut = baseline.substr(0, baseline.size() - 40);
    const auto layout = ReadJpegLayout(Span(cut));
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->HasEnd);
    EXPECT_EQ(layout->End, cut.size());

    EXPECT_FALSE(ReadJpegLayout(Span(std::string(200, 'x') + baseline)));
    EXPECT_FALSE(ReadJpegLayout(Span("")));
    const auto noFrame = ReadJpegLayout(Span(std::string("\xFF\xD8\xFF\xD9", 4)));
    ASSERT_TRUE(noFrame);
    EXPECT_FALSE(noFrame->Frame);
    EXPECT_EQ(noFrame->End, 4u);
}

// One bit for each 8 x 8 block of each component is the least any Huffman-coded scan takes.
TEST(JpegLayoutTest, AFrameClaimingMoreBlocksThanTheDataCanCodeNeedsMoreBytes) {
    const std::string jpeg = test::WithFrameSize(Text(PlainJpeg(Gradient(40, 30))), 14000, 14000);
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const auto layout = ReadJpegLayout(Span(jpeg));
    ASSERT_TRUE(layout && layout->Frame);
    // 4:2:0: 1750 x 1750 luminance blocks and two chroma planes of a quarter of that.
    EXPECT_EQ(layout->Frame->MinBytes, sof + (1750u * 1750u + 2u * 875u * 875u + 7) / 8);
    EXPECT_TRUE(DeclaredBytesProblem({*layout->Frame}, layout->End));
}

// A source that gives fewer bytes than it was said to hold ends the data there.
TEST(JpegLayoutTest, ASourceThatEndsEarlyEndsTheData) {
    const std::string baseline = Text(PlainJpeg(Gradient(40, 30)));
    const size_t given = baseline.size() / 2;
    const TByteSource source = [&](uint64_t offset, uint8_t* out, size_t size) -> size_t {
        if (offset >= given) {
            return 0;
        }
        const size_t n = std::min<size_t>(size, given - offset);
        std::memcpy(out, baseline.data() + offset, n);
        return n;
    };
    const auto layout = ReadJpegLayout(source, baseline.size());
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->HasEnd);
    EXPECT_EQ(layout->End, given);
}

}  // namespace
}  // namespace kn
