/*
 * Tests ByteSpanReader's range checks and byte-order reads over five bytes. Offset and length sums
 * must never wrap. It also tests that TMemoryStream clips reads at the end and grows with zeros
 * when it writes past the end.
 */
#include "metadata/ByteSpanReader.h"

#include <gtest/gtest.h>

#include <limits>

#include "metadata/MemoryStream.h"

namespace kn {
namespace {

// Contains, and a present Slice, need the whole range inside the five bytes. Available gives
// whatever part exists: for offset 2 with the largest length, that is 3 bytes. At the largest
// offset, adding even 1 would overflow, yet the result is still outside.
TEST(ByteSpanReader, RangesNeverWrap) {
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    const ByteSpanReader in(bytes);
    constexpr int64_t kMaxOffset = std::numeric_limits<int64_t>::max();
    constexpr uint64_t kMaxLength = std::numeric_limits<uint64_t>::max();
    struct Row {
        int64_t offset;
        uint64_t length;
        bool inside;
        size_t available;
    };
    const Row rows[] = {
        {0, 5, true, 5},
        {0, 6, false, 5},
        {5, 0, true, 0},
        {4, 1, true, 1},
        {4, 2, false, 1},
        {6, 0, false, 0},
        {-1, 1, false, 0},
        {-1, 0, false, 0},
        {2, kMaxLength, false, 3},
        {kMaxOffset, 1, false, 0},
        {kMaxOffset, kMaxLength, false, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(in.Contains(r.offset, r.length), r.inside) << r.offset << "+" << r.length;
        EXPECT_EQ(in.Slice(r.offset, r.length).has_value(), r.inside) << r.offset;
        EXPECT_EQ(in.Available(r.offset, r.length).size(), r.available) << r.offset;
    }
}

TEST(ByteSpanReader, NumbersInBothOrders) {
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    const ByteSpanReader in(bytes);
    // With true, the low byte comes first: 12 34 reads as 0x3412. A four-byte read at offset 2
    // would need byte 5, so it gives nothing.
    EXPECT_EQ(in.U16(0, true), 0x3412);
    EXPECT_EQ(in.U16(0, false), 0x1234);
    EXPECT_EQ(in.U32(1, true), 0x9A785634u);
    EXPECT_EQ(in.U32(1, false), 0x3456789Au);
    EXPECT_FALSE(in.U32(2, true));
    EXPECT_FALSE(in.U16(4, true));
    EXPECT_EQ(in.U8(4), 0x9A);
    EXPECT_FALSE(in.U8(5));
}

TEST(MemoryStream, ReadsStopAtTheEndAndWritesGrow) {
    // A read from 2 gets only the one byte left, and a read at 10 gets none. WriteU16 at 10 grows
    // the stream to 12 bytes, zero-fills the gap, and writes 01 02 with false. WriteU32 with true
    // writes the low byte first and overwrites without growing.
    TMemoryStream s(std::vector<uint8_t>{1, 2, 3});
    s.Seek(2);
    uint8_t out[4] = {};
    EXPECT_EQ(s.Read(out, 4), 1u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(s.Position(), 3u);
    s.Seek(10);
    EXPECT_EQ(s.Read(out, 1), 0u);
    s.WriteU16(0x0102, false);
    EXPECT_EQ(s.Size(), 12u);
    EXPECT_EQ(s.Vector(), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
    s.Seek(0);
    s.WriteU32(0x0A0B0C0D, true);
    EXPECT_EQ(s.Vector()[0], 0x0D);
    EXPECT_EQ(s.Vector()[3], 0x0A);
    EXPECT_EQ(s.Size(), 12u);
}

}  // namespace
}  // namespace kn
