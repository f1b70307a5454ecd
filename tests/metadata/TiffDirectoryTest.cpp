/*
 * Tests LoadTiffDirectory and the tag readers that work on the TTIFFDirectory it fills, in both
 * byte orders. Loaded sets the directory's byte order, stream and base, then asks for directory n
 * starting from a first offset. It keeps the success flag and the number of directories the chain
 * walk found. The readers for integers, rationals, strings, wide strings and blobs are then called
 * on the loaded directory. A default must come back whenever a tag is absent, has the wrong type,
 * is indexed past its count or points outside the stream. Conversions of GPS versions between
 * bytes and dotted text come last.
 */
#include "metadata/TiffDirectory.h"

#include <gtest/gtest.h>

#include <limits>

#include "metadata/GpsVersion.h"
#include "metadata/MakerNote.h"
#include "tests/metadata/TiffBuilder.h"

namespace kn {
namespace {

using test::TiffBuilder;
using test::TiffTestEntry;

// A loaded directory together with the stream it reads from.
struct Loaded {
    // dir.Stream points at this member, so a Loaded must stay where it was built. LoadOne returns
    // a prvalue, which C++17 constructs in place without a copy or move.
    TMemoryStream stream;
    TTIFFDirectory dir;
    int count = 0;
    bool ok = false;

    Loaded(const std::vector<uint8_t>& bytes, bool le, int n = 0, int64_t first = -1,
           int64_t base = 0)
        : stream(bytes) {
        dir.LittleEndian = le ? 1 : 0;
        dir.Stream = &stream;
        dir.Base = base;
        // A negative first means 8, right after the header, where TiffBuilder puts its first
        // directory.
        if (first < 0) {
            first = 8;
        }
        ok = LoadTiffDirectory(n, first, dir, count);
    }
};

// Writes one directory at 8 and loads it as directory 0, in the byte order the caller's entries
// were built in.
Loaded LoadOne(bool le, const std::vector<TiffTestEntry>& entries) {
    TiffBuilder b(le);
    b.AddDirectory(entries);
    return Loaded(b.Bytes(), le);
}

class DirectoryByteOrder : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Tiff, DirectoryByteOrder, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "II" : "MM"; });

TEST_P(DirectoryByteOrder, ChainWalkCountsDirectoriesAndStopsOnLoops) {
    const bool le = GetParam();
    {
        // Three directories; the last one links back to the first.
        TiffBuilder b(le);
        TiffBuilder probe(le);
        const uint32_t d0 = b.AddDirectory({b.Short(1, {1})});
        const uint32_t d1 = b.AddDirectory({b.Short(2, {2})});
        const uint32_t d2 = b.AddDirectory({b.Short(3, {3})});
        // Links are patched after all three directories exist, because AddDirectory can only be
        // given offsets that have already been written.
        b.Link(d0, d1);
        b.Link(d1, d2);
        b.Link(d2, d0);
        b.Bytes().resize(b.Size() + 4);  // room behind the last link
        // Each index from 0 to 2 reaches its own directory. The walk reports 3 and stops when d2
        // leads back to d0 instead of looping.
        for (int n = 0; n < 3; ++n) {
            Loaded l(b.Bytes(), le, n);
            EXPECT_TRUE(l.ok) << n;
            EXPECT_EQ(l.count, 3) << n;
            ASSERT_EQ(l.dir.EntryCount, 1);
            EXPECT_EQ(l.dir.Entries[0].Tag, n + 1);
        }
        // Index 3 lies past the chain: the load fails and leaves no entries.
        Loaded missing(b.Bytes(), le, 3);
        EXPECT_FALSE(missing.ok);
        EXPECT_TRUE(missing.dir.Entries.empty());
    }
    {
        // The second directory names itself as the next one.
        TiffBuilder b(le);
        const uint32_t d0 = b.AddDirectory({b.Short(1, {1})});
        const uint32_t d1 = b.AddDirectory({b.Short(2, {2})});
        b.Link(d0, d1);
        b.Link(d1, d1);
        b.Bytes().resize(b.Size() + 4);
        Loaded l(b.Bytes(), le, 1);
        // A self-link ends the walk, so two directories are counted.
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.count, 2);
    }
}

TEST_P(DirectoryByteOrder, ChainEdges) {
    const bool le = GetParam();
    {
        // The last entry reaches the end of the stream: loaded, but not counted.
        TiffBuilder b(le);
        b.AddDirectory({b.Short(274, {6})});
        std::vector<uint8_t> bytes = b.Bytes();
        // Dropping 4 bytes removes the next-directory link, so the single entry ends exactly at
        // the end of the stream.
        bytes.resize(bytes.size() - 4);
        Loaded l(bytes, le);
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.count, 0);
        EXPECT_EQ(ReadTiffInteger(l.dir, 274, 1), 6);
    }
    {
        // A count of entries beyond the stream keeps only the entries the stream holds.
        TiffBuilder b(le);
        b.AddDirectory({b.Short(1, {1}), b.Short(2, {2})});
        std::vector<uint8_t> bytes = b.Bytes();
        // The entry count is 16 bits at offset 8, with its low byte at 8 in little-endian order
        // and at 9 in big-endian order. It now claims 200 entries (2400 bytes) in a 38-byte
        // stream.
        bytes[le ? 8 : 9] = 200;
        Loaded l(bytes, le);
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.dir.EntryCount, 2);
        EXPECT_EQ(l.dir.Entries.size(), 2u);
    }
    // First offsets inside the header, at the end of the stream, far past it.
    for (int64_t first : std::initializer_list<int64_t>{0, 4, 7, 1 << 20, 0xFFFFFFFFll}) {
        TiffBuilder b(le);
        b.AddDirectory({b.Short(1, {1})});
        Loaded l(b.Bytes(), le, 0, first);
        EXPECT_FALSE(l.ok) << first;
        EXPECT_EQ(l.count, 0) << first;
    }
    {
        // An empty directory ends the chain.
        TiffBuilder b(le);
        b.AddDirectory({});
        Loaded l(b.Bytes(), le);
        EXPECT_FALSE(l.ok);
    }
    {
        // A structure embedded at position 100: offsets count from its own header.
        TiffBuilder b(le);
        b.AddDirectory({b.Bytes(270, 2, "embedded\0")});
        // The 0xEE filler before the structure would give wrong values if offsets were counted
        // from the start of the stream.
        std::vector<uint8_t> bytes(100 + b.Size(), 0xEE);
        std::copy(b.Bytes().begin(), b.Bytes().end(), bytes.begin() + 100);
        // First offset 8 and base 100 together reach the directory at stream position 108.
        Loaded l(bytes, le, 0, 8, 100);
        ASSERT_TRUE(l.ok);
        std::string s;
        ReadTiffString(l.dir, 270, true, s);
        EXPECT_EQ(s, "embedded");
    }
}

TEST_P(DirectoryByteOrder, IntegersHeldInTheEntry) {
    const bool le = GetParam();
    TiffBuilder b(le);
    // Values of four bytes or less (tags 274, 34855, 40962 and 5) sit in the entry. The three
    // SHORTs of 297 and the three LONGs of 273 lie in the value area.
    Loaded l = LoadOne(le, {
                               b.Short(274, {6}),
                               b.Short(34855, {100, 200}),
                               b.Long(40962, {4000}),
                               b.Bytes(5, 1, "\x01"),
                               b.Short(297, {3, 7, 9}),
                               b.Long(273, {11, 22, 33}),
                               b.Bytes(9, 2, "ab\0"),
                           });
    ASSERT_TRUE(l.ok);
    const TTIFFDirectory& d = l.dir;
    EXPECT_EQ(ReadTiffInteger(d, 274, 1), 6);
    EXPECT_EQ(ReadTiffInteger(d, 40962, 0), 4000);
    EXPECT_EQ(ReadTiffInteger(d, 5, 0), 1);
    EXPECT_EQ(ReadTiffInteger(d, 999, -7), -7);

    EXPECT_EQ(ReadTiffIntegerItem(d, 34855, 0, -1), 100);
    EXPECT_EQ(ReadTiffIntegerItem(d, 34855, 1, -1), 200);
    // An index at or past the count gives the default, and so does a negative index.
    EXPECT_EQ(ReadTiffIntegerItem(d, 34855, 2, -1), -1);
    EXPECT_EQ(ReadTiffIntegerItem(d, 40962, 0, -1), 4000);
    EXPECT_EQ(ReadTiffIntegerItem(d, 40962, 1, -1), -1);
    EXPECT_EQ(ReadTiffIntegerItem(d, 297, 2, -1), 9);
    EXPECT_EQ(ReadTiffIntegerItem(d, 273, 1, -1), 22);
    EXPECT_EQ(ReadTiffIntegerItem(d, 9, 0, -1), -1);  // not SHORT or LONG
    EXPECT_EQ(ReadTiffIntegerItem(d, 274, -1, -1), -1);

    std::vector<int32_t> values;
    // ReadTiffIntegerArray returns the count and replaces the vector's contents. For an absent tag
    // it empties the vector and returns 0.
    EXPECT_EQ(ReadTiffIntegerArray(d, 273, values), 3);
    EXPECT_EQ(values, (std::vector<int32_t>{11, 22, 33}));
    EXPECT_EQ(ReadTiffIntegerArray(d, 34855, values), 2);
    EXPECT_EQ(values, (std::vector<int32_t>{100, 200}));
    EXPECT_EQ(ReadTiffIntegerArray(d, 274, values), 1);
    EXPECT_EQ(values, (std::vector<int32_t>{6}));
    EXPECT_EQ(ReadTiffIntegerArray(d, 999, values), 0);
    EXPECT_TRUE(values.empty());
}

TEST(TiffDirectory, ShortValueFieldDependsOnByteOrder) {
    // The bytes 00 01 00 00 as a SHORT value: 1 big-endian, 256 little-endian.
    for (bool le : {true, false}) {
        TiffBuilder b(le);
        // The entry is written by hand, so the same four raw bytes are used in both orders instead
        // of bytes the builder converts.
        TiffTestEntry e{274, 3, 1, {0x00, 0x01, 0x00, 0x00}};
        Loaded l = LoadOne(le, {e});
        EXPECT_EQ(ReadTiffInteger(l.dir, 274, 0), le ? 256 : 1);
        EXPECT_EQ(TiffEntryInteger(l.dir, l.dir.Entries[0]), le ? 256 : 1);
    }
}

TEST_P(DirectoryByteOrder, Rationals) {
    const bool le = GetParam();
    TiffBuilder b(le);
    Loaded l = LoadOne(le, {
                               b.Rational(282, {72, 1}),
                               b.Rational(33434, {10, 0}),
                               b.Rational(37380, {0xFFFFFFFF, 1}),
                               b.Rational(37381, {0xFFFFFFFE, 3}, 10),
                               b.Rational(2, {50, 1, 30, 1, 1234, 100}),
                           });
    const TTIFFDirectory& d = l.dir;
    // Worked values: 72/1 = 72; 10/0 gives the numerator 10; 0xFFFFFFFE/3 read as a signed
    // rational (type 10) is -2/3; 1234/100 = 12.34.
    EXPECT_DOUBLE_EQ(ReadTiffRational(d, 282, 300), 72.0);
    EXPECT_DOUBLE_EQ(ReadTiffRational(d, 33434, -1), 10.0);
    EXPECT_DOUBLE_EQ(ReadTiffRational(d, 37380, -1000), -1.0);
    EXPECT_DOUBLE_EQ(ReadTiffRational(d, 37381, -1000), -2.0 / 3.0);
    // An absent tag 283, index 3 of a three-item value and an absent tag 4 all give the default.
    EXPECT_DOUBLE_EQ(ReadTiffRational(d, 283, 300), 300.0);
    EXPECT_DOUBLE_EQ(ReadTiffRationalItem(d, 2, 0, 0), 50.0);
    EXPECT_DOUBLE_EQ(ReadTiffRationalItem(d, 2, 2, 0), 12.34);
    EXPECT_DOUBLE_EQ(ReadTiffRationalItem(d, 2, 3, -5), -5.0);
    EXPECT_DOUBLE_EQ(ReadTiffRationalItem(d, 4, 0, -5), -5.0);
}

TEST_P(DirectoryByteOrder, Strings) {
    const bool le = GetParam();
    TiffBuilder b(le);
    Loaded l = LoadOne(le, {
                               b.Bytes(271, 2, std::string_view("abc\0", 4)),
                               b.Bytes(272, 2, std::string_view("abc\0\0", 5)),
                               b.Bytes(1, 2, std::string_view("N\0", 2)),
                               b.Bytes(305, 2, std::string_view("Long software name\0", 19)),
                               b.Bytes(36864, 7, "0231"),
                               b.Bytes(40091, 1, std::string_view("H\0e\0l\0l\0o\0\0\0", 12)),
                               b.Bytes(40092, 1, std::string_view("A\0\0\0", 4)),
                           });
    const TTIFFDirectory& d = l.dir;
    // s is preset, so the checks show that each call overwrites it.
    std::string s = "untouched";
    // The four-byte value keeps its trailing zero whether or not cutting is asked for. The
    // five-byte value is cut at its first zero only when asked.
    for (bool cut : {true, false}) {
        ReadTiffString(d, 271, cut, s);
        EXPECT_EQ(s, std::string("abc\0", 4));
    }
    ReadTiffString(d, 272, true, s);
    EXPECT_EQ(s, "abc");
    ReadTiffString(d, 272, false, s);
    EXPECT_EQ(s, std::string("abc\0\0", 5));
    ReadTiffString(d, 305, true, s);
    EXPECT_EQ(s, "Long software name");
    // An absent tag clears the string instead of leaving it as it was.
    ReadTiffString(d, 999, true, s);
    EXPECT_EQ(s, "");

    // ReadTiffInEntryString does not cut: "N\0" keeps its zero, as does the value-area string
    // below.
    ReadTiffInEntryString(d, 1, s);
    EXPECT_EQ(s, std::string("N\0", 2));
    ReadTiffInEntryString(d, 36864, s);
    EXPECT_EQ(s, "0231");
    // A longer value lies in a value area, and is read from there.
    ReadTiffInEntryString(d, 305, s);
    EXPECT_EQ(s, std::string("Long software name\0", 19));

    std::u16string w = u"untouched";
    // Type 1 bytes are read as 16-bit units, and trailing zero units are dropped: 12 bytes give
    // "Hello" and 4 bytes give "A".
    ReadTiffWideString(d, 40091, w);
    EXPECT_EQ(w, u"Hello");
    ReadTiffWideString(d, 40092, w);
    EXPECT_EQ(w, u"A");
    ReadTiffWideString(d, 999, w);
    EXPECT_EQ(w, u"");

    // ReadTiffBlob returns the raw value bytes, from the entry or from the value area, and nothing
    // for an absent tag.
    auto blob = ReadTiffBlob(d, 36864);
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->begin(), blob->end()), "0231");
    blob = ReadTiffBlob(d, 305);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->size(), 19u);
    EXPECT_FALSE(ReadTiffBlob(d, 999));
}

// Values that point outside the stream give the caller's default, never stray memory.
TEST_P(DirectoryByteOrder, ValuesOutsideTheStreamTakeTheDefault) {
    const bool le = GetParam();
    TiffBuilder b(le);
    const uint32_t far = 0xFFFFFFF0u;
    // Every entry uses a raw field, so the structure has no value areas: 8 header bytes + 2 + 10 x
    // 12 + 4 = 134, as checked below.
    Loaded l = LoadOne(le, {
                               b.Pointer(282, 5, 1, far),
                               b.Pointer(2, 5, 3, 126),  // starts inside, runs out
                               b.Pointer(270, 2, 100, far),
                               b.Pointer(305, 2, 5000, 10),
                               b.Pointer(36864, 7, 8, far),
                               b.Pointer(40091, 1, 40, far),
                               b.Pointer(273, 4, 3, far),
                               b.Pointer(279, 3, 0x7FFFFFFF, 10),
                               b.Pointer(297, 3, 5, far),
                               b.Pointer(700, 1, 0xFFFFFFFF, 8),
                           });
    const TTIFFDirectory& d = l.dir;
    ASSERT_EQ(d.EntryCount, 10);
    ASSERT_EQ(l.stream.Size(), 134u);
    // Entry 2 holds three rationals (24 bytes) starting at 126. The first item, bytes 126 to 133,
    // fits and is read; the third would start at 142 and gives the default.
    EXPECT_NE(ReadTiffRationalItem(d, 2, 0, -1), -1.0);
    EXPECT_DOUBLE_EQ(ReadTiffRational(d, 282, 300), 300.0);
    EXPECT_DOUBLE_EQ(ReadTiffRationalItem(d, 2, 2, -1), -1.0);
    std::string s = "x";
    ReadTiffString(d, 270, true, s);
    EXPECT_EQ(s, "");
    s = "x";
    ReadTiffString(d, 305, true, s);
    EXPECT_EQ(s, "");
    s = "x";
    ReadTiffInEntryString(d, 36864, s);
    EXPECT_EQ(s, "");
    std::u16string w = u"x";
    ReadTiffWideString(d, 40091, w);
    EXPECT_EQ(w, u"");
    // LONGs at the far offset and SHORT item 4 of tag 297 give -9, while TiffEntryIntegerItem
    // returns 0 for the same out-of-stream value.
    EXPECT_EQ(ReadTiffIntegerItem(d, 273, 1, -9), -9);
    EXPECT_EQ(ReadTiffIntegerItem(d, 297, 4, -9), -9);
    EXPECT_EQ(TiffEntryIntegerItem(d, d.Entries[6], 1), 0);
    // values starts non-empty so the check shows that failed reads clear it. Even a count of
    // 0x7FFFFFFF SHORTs from offset 10 reads nothing.
    std::vector<int32_t> values{1};
    EXPECT_EQ(ReadTiffIntegerArray(d, 273, values), 0);
    EXPECT_EQ(ReadTiffIntegerArray(d, 279, values), 0);
    EXPECT_TRUE(values.empty());
    // A count of 0xFFFFFFFF bytes from 8 and eight bytes at the far offset both give no blob.
    EXPECT_FALSE(ReadTiffBlob(d, 700));
    EXPECT_FALSE(ReadTiffBlob(d, 36864));
}

TEST(TiffDirectory, StringLimits) {
    // 2^20 bytes or more are not read: the caller's string stays.
    TiffBuilder b(true);
    // A count of kTiffMaxStringBytes from offset 8 reaches the size limit before any read; the
    // second entry has count 0.
    Loaded l = LoadOne(true, {b.Pointer(270, 2, kTiffMaxStringBytes, 8), b.Pointer(1, 2, 0, 0)});
    std::string s = "kept";
    ReadTiffString(l.dir, 270, true, s);
    EXPECT_EQ(s, "kept");
    ReadTiffInEntryString(l.dir, 1, s);  // count 0
    EXPECT_EQ(s, "kept");
}

TEST(GpsVersion, Conversions) {
    struct Row {
        std::string bytes;
        std::string text;
    };
    // Each byte is written in decimal and the numbers are joined with dots; empty input gives
    // empty text.
    const Row toText[] = {
        {std::string("\x02\x02\0\0", 4), "2.2.0.0"},
        {std::string("\x02\0\0\0", 4), "2.0.0.0"},
        {"", ""},
        {"\xFF", "255"},
    };
    for (const Row& r : toText) {
        EXPECT_EQ(GpsVersionToText(r.bytes), r.text);
    }
    // Each dotted part becomes one byte: "2.2" gives two bytes, and empty text gives one zero
    // byte. A non-numeric part ("x") gives 0, 260 keeps only its low byte 4 (260 - 256), an empty
    // trailing part gives 0, and -1 becomes 0xFF.
    const Row toBytes[] = {
        {std::string("\x02\x02\0\0", 4), "2.2.0.0"},
        {"\x02\x02", "2.2"},
        {std::string("\0", 1), ""},
        {std::string("\x02\0\x01", 3), "2.x.1"},
        {std::string("\x04\0", 2), "260."},
        {std::string("\xFF", 1), "-1"},
    };
    for (const Row& r : toBytes) {
        EXPECT_EQ(TextToGpsVersion(r.text), r.bytes) << r.text;
    }
}

}  // namespace
}  // namespace kn
