#include "platform/probe/JpegMarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "platform/probe/JpegLayout.h"

namespace kn {
namespace {

using namespace std::string_view_literals;

TJpegMarker MarkerIn(std::string_view bytes, int64_t at) {
    const ByteSpanReader in({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return ReadJpegMarker(in, at);
}

// Every way a marker can stand, or fail to, where the walk expects one.
TEST(JpegMarkersTest, ReadsTheMarkerWhereTheWalkStands) {
    const struct {
        const char* what;
        std::string_view bytes;
        int64_t position;
        int64_t fill;
        int code;    // -1: none
        int length;  // -1: none
        bool fits;
        int64_t end;
    } rows[] = {
        {"a segment", "\xFF\xE0\x00\x04\xAA\xBB"sv, 0, 0, 0xE0, 4, true, 6},
        {"fill bytes before it", "\xFF\xFF\xFF\xDB\x00\x02"sv, 2, 2, 0xDB, 2, true, 6},
        {"a segment running past the end", "\xFF\xE1\x00\x09\xAA"sv, 0, 0, 0xE1, 9, false, 11},
        {"a length word cut off", "\xFF\xC0\x00"sv, 0, 0, 0xC0, -1, false, 2},
        {"a length word below its own size", "\xFF\xFE\x00\x01"sv, 0, 0, 0xFE, 1, true, 4},
        {"a restart marker", "\xFF\xD3\x12\x34"sv, 0, 0, 0xD3, -1, false, 2},
        {"TEM", "\xFF\x01"sv, 0, 0, 0x01, -1, false, 2},
        {"the end of image (reads on like any code)", "\xFF\xD9\x00\x02"sv, 0, 0, 0xD9, 2, true, 4},
        {"no FF", "\x12\xFF\xE0"sv, 0, 0, -1, -1, false, 2},
        {"only fill bytes to the end", "\xFF\xFF\xFF"sv, 2, 2, -1, -1, false, 4},
        {"nothing", ""sv, 0, 0, -1, -1, false, 2},
    };
    for (const auto& row : rows) {
        const TJpegMarker m = MarkerIn(row.bytes, 0);
        EXPECT_EQ(m.Position, row.position) << row.what;
        EXPECT_EQ(m.Fill, row.fill) << row.what;
        EXPECT_EQ(m.Code ? int{*m.Code} : -1, row.code) << row.what;
        EXPECT_EQ(m.Length ? int{*m.Length} : -1, row.length) << row.what;
        EXPECT_EQ(m.Fits, row.fits) << row.what;
        EXPECT_EQ(m.End(), row.end) << row.what;
    }
}

// Between segments the next marker is found as libjpeg finds it: stray bytes, fill bytes and
// stuffed zeros (FF 00) are passed and counted.
TEST(JpegMarkersTest, TheNextMarkerIsFoundAsTheDecoderFindsIt) {
    const struct {
        const char* what;
        std::string_view bytes;
        int64_t position;
        int64_t fill;
        int code;  // -1: none
    } rows[] = {
        {"a marker where the walk stands", "\xFF\xE0\x00\x02"sv, 0, 0, 0xE0},
        {"fill bytes", "\xFF\xFF\xFF\xDB\x00\x02"sv, 2, 2, 0xDB},
        {"stray bytes", "ab\x12\xFF\xE1\x00\x02"sv, 3, 3, 0xE1},
        {"a stuffed zero", "\xFF\x00\xFF\xC0\x00\x02"sv, 2, 2, 0xC0},
        {"all of them", "\xFF\x00x\xFF\xFF\x00y\xFF\xFF\xDA\x00\x02"sv, 8, 8, 0xDA},
        {"stray bytes to the end", "abc"sv, 3, 3, -1},
        {"a stuffed zero at the end", "\xFF\x00"sv, 2, 2, -1},
    };
    for (const auto& row : rows) {
        const ByteSpanReader in(
            {reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size()});
        const TJpegMarker m = FindJpegMarker(in, 0);
        EXPECT_EQ(m.Position, row.position) << row.what;
        EXPECT_EQ(m.Fill, row.fill) << row.what;
        EXPECT_EQ(m.Code ? int{*m.Code} : -1, row.code) << row.what;
        // Exactly where the walk stands only fill bytes are passed.
        const TJpegMarker exact = ReadJpegMarker(in, 0);
        EXPECT_LE(exact.Position, m.Position) << row.what;
    }
}

// The walk hands over every marker in turn, fill bytes counted, and goes where its visitor says.
TEST(JpegMarkersTest, TheWalkVisitsEachMarkerWhereItsVisitorSends) {
    const std::string_view bytes =
        "\xFF\xD8\xFF\xE0\x00\x04\xAA\xBB\xFF\xFF\xFF\xD0\xFF\xDA\x00\x02\x12\xFF\xD9"sv;
    const ByteSpanReader in({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    struct Seen {
        int64_t position;
        int64_t fill;
        int code;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    ForEachJpegSegment(in, 2, [&](const TJpegMarker& m) -> std::optional<int64_t> {
        seen.push_back({m.Position, m.Fill, m.Code ? int{*m.Code} : -1});
        if (!m.Code || *m.Code == kJpegEoi) {
            return std::nullopt;
        }
        // Past the scan's header, over the one byte of coded data.
        return *m.Code == kJpegSos ? m.End() + 1 : m.End();
    });
    EXPECT_EQ(seen, (std::vector<Seen>{{2, 0, 0xE0}, {10, 2, 0xD0}, {12, 0, 0xDA}, {17, 0, 0xD9}}));

    // A visitor that sends the walk back, or keeps it in place, ends it.
    for (const int64_t back : {int64_t{0}, int64_t{2}}) {
        int visits = 0;
        ForEachJpegSegment(in, 2, [&](const TJpegMarker&) -> std::optional<int64_t> {
            ++visits;
            return back;
        });
        EXPECT_EQ(visits, 1) << back;
    }
}

TEST(JpegMarkersTest, TheStartOfImageWithinTheFirst150Bytes) {
    const auto start = [](const std::string& bytes) {
        return FindJpegStart(
            ByteSpanReader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    };
    const std::string soi = "\xFF\xD8\xFF";
    EXPECT_EQ(start(soi), 0);
    EXPECT_EQ(start(std::string(149, 'x') + soi), 149);
    EXPECT_EQ(start(std::string(150, 'x') + soi), std::nullopt);
    EXPECT_EQ(start("\xFF\xD8"), std::nullopt);  // FF D8 alone may be anything
    EXPECT_EQ(start("\xFF\xD8\xFE\xFF\xD8\xFF"), 3);
    // The probe's window over a file finds the same start as a reader over memory.
    const std::string padded = std::string(37, '\0') + soi + "\xD9";
    const auto layout = ReadJpegLayout(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(padded.data()), padded.size()));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->Start, 37u);
    EXPECT_TRUE(layout->HasEnd);
}

}  // namespace
}  // namespace kn
