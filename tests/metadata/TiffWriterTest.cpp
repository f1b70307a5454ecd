/*
 * Tests the TIFF writer piece by piece and then as a whole encoder. The pieces are: the conversion
 * of doubles to 32-bit fractions, output alignment, and the entry builders, each of which either
 * packs a value into the entry's 4-byte field or appends a value area to the stream and records
 * that area's offset. WriteTiffDirectory then writes the collected entries sorted by tag and
 * empties the list. The maker note, IPTC and XMP writers are checked for the entries and bytes
 * they leave. EncodeTiffStream is read back through test::WrittenTiff, both for new files and for
 * appends at a load index. Most tests pre-fill streams with 0xEE and seek to an odd end, so
 * padding and offsets are visible.
 */
#include "metadata/TiffWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string_view>

#include "metadata/ByteSpanReader.h"
#include "metadata/MakerNote.h"
#include "tests/metadata/WrittenTiff.h"

namespace kn {
namespace {

using namespace std::string_view_literals;

// Everything written at or after `from`, for comparing with the bytes a builder appended.
std::vector<uint8_t> Tail(const TMemoryStream& stream, uint64_t from) {
    return {stream.Bytes().begin() + static_cast<ptrdiff_t>(from), stream.Bytes().end()};
}

// The bytes of a view, embedded zeros included, because the expected user comments contain zeros.
std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Worked rows: 2.54 is exactly 127/50, and 81010/81 is 1000.12345679…, within about 1.1e-9 of its
// input. 1e-20 and infinity clamp to a denominator or numerator of 999,999,999, and NaN becomes
// 0/1. 1e9 + 0.5 becomes 2000000001/2, whose numerator still fits, whereas 1e-12 keeps 0/1 because
// its next convergent's denominator would not fit.
TEST(TiffWriter, DoubleToRational) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t numerator;
        int32_t denominator;
    } rows[] = {
        {0.5, 1, 2},
        {2.54, 127, 50},
        {1.0 / 60, 1, 60},
        {72, 72, 1},
        {-1, -1, 1},
        {0, 0, 1},
        {-0.25, -1, 4},
        // A fraction that reads back as exactly the same double is written as it is, so that
        // values read from a file are written back unchanged.
        {M_PI, 245850922, 78256779},
        {0.3127, 3127, 10000},
        // Otherwise the first convergent within 5e-9.
        {1000.1234567890123, 81010, 81},
        {999.999999999, 1000, 1},
        {1e-20, 1, 999'999'999},
        {1e20, 999'999'999, 1},
        {inf, 999'999'999, 1},
        {nan, 0, 1},
        // Beyond 32 bits: the largest fraction, never the low bits of the numerator.
        {3e9, 2147483647, 1},
        {-4294967296.0, -2147483647, 1},
        {2147483647.25, 2147483647, 1},
        // The next convergent's terms no longer fit: the last one that does is kept.
        {1e-12, 0, 1},
        {2e9 + 0.5, 2000000001, 1},
        {1e9 + 0.5, 2000000001, 2},
    };
    // Each row's value is streamed into the failure message, so a mismatch names its input.
    for (const auto& r : rows) {
        const TTiffRational got = DoubleToRational(r.value);
        EXPECT_EQ(got, (TTiffRational{r.numerator, r.denominator})) << r.value;
    }
    // Ordinary values come back within the tolerance.
    for (const double v : {0.1, 1.0 / 3, 299.72, 0.000123, 12345.6789, -182.88, 1.0 / 8000}) {
        const TTiffRational r = DoubleToRational(v);
        EXPECT_LT(std::fabs(v - double(r.Numerator) / r.Denominator), kTiffRationalTolerance) << v;
    }
}

// Whatever the writer puts down, read back and written again, gives the same value: repeated
// saves never move a stored value.
TEST(TiffWriter, DoubleToRationalIsStableThroughReading) {
    // A fixed seed makes the same 20000 values come up on every run.
    std::mt19937_64 random(11);
    std::vector<double> values = {23804.457409642382, 7.965784, 1.0 / 3, 2147483646.5};
    for (int i = 0; i < 20000; ++i) {
        // A mantissa in [0.5, 1) scaled by 2^-40 to 2^31 covers tiny values, values past the
        // 32-bit limit, and everything between.
        const double mantissa = std::uniform_real_distribution<double>(0.5, 1)(random);
        const int exponent = std::uniform_int_distribution<int>(-40, 31)(random);
        values.push_back(std::ldexp(mantissa, exponent));
    }
    for (const double v : values) {
        const TTiffRational first = DoubleToRational(v);
        const double read = double(first.Numerator) / first.Denominator;
        const TTiffRational second = DoubleToRational(read);
        // Converting the value once read back must give a fraction that reads back as exactly the
        // same double. Converting that once more must then give the identical fraction, so the
        // value reaches a fixed point after one save.
        ASSERT_EQ(double(second.Numerator) / second.Denominator, read) << v;
        ASSERT_EQ(DoubleToRational(double(second.Numerator) / second.Denominator), second) << v;
    }
}

// AlignTiffOutput pads with one zero byte to an even size and returns the resulting position. On
// an even stream it writes nothing.
TEST(TiffWriter, AlignmentAndSortedDirectory) {
    TMemoryStream stream;
    stream.Write("abc", 3);
    EXPECT_EQ(AlignTiffOutput(stream), 4u);
    EXPECT_EQ(stream.Size(), 4u);
    EXPECT_EQ(stream.Bytes()[3], 0);
    EXPECT_EQ(AlignTiffOutput(stream), 4u);  // even already: nothing written
    EXPECT_EQ(stream.Size(), 4u);

    stream.WriteByte(7);  // the value area below starts one byte later, at an even position
    TTiffEntryList list;
    // With the stream at 5, the rational gets a zero pad at 5 and its 8 bytes at 6 to 13. "hello"
    // and its zero then occupy 14 to 19. The short fits in its entry, so it writes no bytes. A
    // null tag set lets every entry through.
    AddTiffRationalEntry(list, stream, 282, nullptr, 72);
    AddTiffAsciiEntry(list, stream, 270, "hello");
    AddTiffShortEntry(list, 296, 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Value, 6u);
    EXPECT_EQ(list[1].Value, 14u);
    EXPECT_EQ(stream.Bytes()[5], 0);

    // The directory holds a 2-byte count, 12-byte entries sorted by tag (270, 282, 296 at offsets
    // 2, 14 and 26) and then the 4-byte next link at 38. For three entries that is 42 bytes.
    const uint32_t at = WriteTiffDirectory(list, stream, 0x12345678);
    EXPECT_EQ(at, 20u);  // "hello" and its zero end at 20
    EXPECT_TRUE(list.empty());
    const ByteSpanReader in(stream.Bytes());
    EXPECT_EQ(in.U16(at, true), 3);
    EXPECT_EQ(in.U16(at + 2, true), 270);
    EXPECT_EQ(in.U16(at + 14, true), 282);
    EXPECT_EQ(in.U16(at + 26, true), 296);
    EXPECT_EQ(in.U32(at + 38, true), 0x12345678u);
    EXPECT_EQ(stream.Size(), at + 42u);
}

// Every builder: the entry it adds and the bytes it leaves in a stream that starts at `start`.
TEST(TiffWriter, EntryBuilders) {
    using Build = void (*)(TTiffEntryList&, TMemoryStream&);
    // Entry values are packed low byte first. "abc" gives 0x636261 with a count of 3 and no zero.
    // A user comment's count is its 8-byte code plus two bytes per character plus a zero unit, so
    // "Hello" gives 8 + 10 + 2 = 20. An ASCII code gives 8 + 5 + 1 = 14.
    const struct {
        const char* name;
        Build build;
        TTIFFEntry entry;  // Value is the field, or the value area's position
        std::vector<uint8_t> written;
    } rows[] = {
        {"long",
         [](auto& l, auto&) { AddTiffLongEntry(l, 513, 0xA1B2C3D4); },
         {513, kTiffLong, 1, 0xA1B2C3D4},
         {}},
        {"short keeps the low half",
         [](auto& l, auto&) { AddTiffShortEntry(l, 274, 0x10006); },
         {274, kTiffShort, 1, 6},
         {}},
        {"byte", [](auto& l, auto&) { AddTiffByteEntry(l, 5, 1); }, {5, kTiffByte, 1, 1}, {}},
        {"undefined",
         [](auto& l, auto&) { AddTiffUndefinedEntry(l, 41728, 0x303); },
         {41728, kTiffUndefined, 1, 3},
         {}},
        {"three letters in the entry, no zero",
         [](auto& l, auto& s) { AddTiffAsciiEntry(l, s, 271, "abc"); },
         {271, kTiffAscii, 3, 0x636261},
         {}},
        {"five letters and a zero in a value area",
         [](auto& l, auto& s) { AddTiffAsciiEntry(l, s, 271, "abcde"); },
         {271, kTiffAscii, 6, 10},
         {0, 'a', 'b', 'c', 'd', 'e', 0}},
        {"in-entry ascii of four",
         [](auto& l, auto& s) { AddTiffInEntryAscii(l, s, 36864, "0230"); },
         {36864, kTiffAscii, 4, 0x30333230},
         {}},
        {"in-entry ascii, empty",
         [](auto& l, auto& s) { AddTiffInEntryAscii(l, s, 1, ""); },
         {1, kTiffAscii, 0, 0},
         {}},
        {"in-entry ascii too long for the entry goes to a value area",
         [](auto& l, auto& s) { AddTiffInEntryAscii(l, s, 36864, "02300"); },
         {36864, kTiffAscii, 5, 10},
         {0, '0', '2', '3', '0', '0'}},
        {"five version bytes go to a value area",
         [](auto& l, auto& s) { AddTiffInEntryBytes(l, s, 0, "\2\2\0\0\1"sv); },
         {0, kTiffByte, 5, 10},
         {0, 2, 2, 0, 0, 1}},
        {"one UTF-16 character in the entry",
         [](auto& l, auto& s) { AddTiffUtf16Entry(l, s, 40091, u"Ж"); },
         {40091, kTiffByte, 4, 0x0416},
         {}},
        {"UTF-16 text and its zero unit",
         [](auto& l, auto& s) { AddTiffUtf16Entry(l, s, 40092, u"Hi!"); },
         {40092, kTiffByte, 8, 10},
         {0, 'H', 0, 'i', 0, '!', 0, 0, 0}},
        {"signed fraction",
         [](auto& l, auto& s) { AddTiffRationalEntry(l, s, 37380, nullptr, -0.5, kTiffSRational); },
         {37380, kTiffSRational, 1, 10},
         {0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
        {"two shorts in the entry",
         [](auto& l, auto& s) {
             // Two 16-bit values fill the 4-byte field, the first in the low half.
             AddTiffShortArrayEntry(l, s, 34855, std::array<int32_t, 2>{100, 200});
         },
         {34855, kTiffShort, 2, 100 | 200 << 16},
         {}},
        {"three shorts in a value area",
         [](auto& l, auto& s) {
             // Three shorts need 6 bytes, more than the field holds. They go to a value area after
             // one zero pad, written low byte first.
             AddTiffShortArrayEntry(l, s, 258, std::array<int32_t, 3>{8, 8, 8});
         },
         {258, kTiffShort, 3, 10},
         {0, 8, 0, 8, 0, 8, 0}},
        {"longs",
         [](auto& l, auto& s) {
             // A long array goes to a value area even with a single element, unlike
             // AddTiffLongEntry, which keeps the value in the entry.
             AddTiffLongArrayEntry(l, s, 273, std::array<uint32_t, 1>{0x01020304});
         },
         {273, kTiffLong, 1, 10},
         {0, 4, 3, 2, 1}},
        {"fractions",
         [](auto& l, auto& s) {
             // Each fraction takes 8 bytes, numerator then denominator: 0.5 is written as 1/2 and
             // 2 as 2/1.
             AddTiffRationalArrayEntry(l, s, 318, std::array<double, 2>{0.5, 2});
         },
         {318, kTiffRational, 2, 10},
         {0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}},
        {"UNICODE comment of five characters",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "UNICODE\0"sv, u"Hello"); },
         {37510, kTiffUndefined, 20, 10},
         Bytes("\0UNICODE\0H\0e\0l\0l\0o\0\0\0"sv)},
        {"ASCII comment of five characters",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "ASCII\0\0\0"sv, u"Hello"); },
         {37510, kTiffUndefined, 14, 10},
         Bytes("\0ASCII\0\0\0Hello\0"sv)},
        {"a non-ASCII comment is written as UNICODE whatever its code",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "ASCII\0\0\0"sv, u"Да"); },
         {37510, kTiffUndefined, 14, 10},
         Bytes("\0UNICODE\0\x14\x04\x30\x04\0\0"sv)},
        {"Latin letters too",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "ASCII\0\0\0"sv, u"é"); },
         {37510, kTiffUndefined, 12, 10},
         Bytes("\0UNICODE\0\xE9\0\0\0"sv)},
        {"ASCII comment outside Windows-1251 is written as UNICODE",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "ASCII\0\0\0"sv, u"€✓"); },
         {37510, kTiffUndefined, 14, 10},
         Bytes("\0UNICODE\0\xAC\x20\x13\x27\0\0"sv)},
        {"an empty code is UNICODE",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "", u"A"); },
         {37510, kTiffUndefined, 12, 10},
         Bytes("\0UNICODE\0A\0\0\0"sv)},
        {"a comment already ending in a zero gets no second one",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "UNICODE\0"sv, u"A\0"sv); },
         {37510, kTiffUndefined, 12, 10},
         Bytes("\0UNICODE\0A\0\0\0"sv)},
        {"an undefined code is written like ASCII",
         [](auto& l, auto& s) { AddTiffUserCommentEntry(l, s, "\0\0\0\0\0\0\0\0"sv, u"ab"); },
         {37510, kTiffUndefined, 11, 10},
         Bytes("\0\0\0\0\0\0\0\0\0ab\0"sv)},
    };
    // Nine 0xEE bytes with the position at their end make the start odd. A builder that appends a
    // value area therefore writes a zero pad at 9 and records 10 as its offset, while a builder
    // that keeps its value in the entry leaves the tail empty.
    for (const auto& r : rows) {
        TMemoryStream stream(std::vector<uint8_t>(9, 0xEE));
        stream.Seek(9);
        TTiffEntryList list;
        r.build(list, stream);
        ASSERT_EQ(list.size(), 1u) << r.name;
        EXPECT_EQ(list[0].Tag, r.entry.Tag) << r.name;
        EXPECT_EQ(list[0].Type, r.entry.Type) << r.name;
        EXPECT_EQ(list[0].Count, r.entry.Count) << r.name;
        EXPECT_EQ(list[0].Value, r.entry.Value) << r.name;
        EXPECT_EQ(Tail(stream, 9), r.written) << r.name;
    }
}

TEST(TiffWriter, BuildersThatAddNothing) {
    // Only tag 33437 is allowed through this set. The filtered calls below carry other tags and
    // must be dropped.
    const TExifTagSet set{33437};
    TMemoryStream stream;
    TTiffEntryList list;
    // Empty text, an empty comment, a code that is not 8 bytes long, and a note handler holding
    // nothing add no entry. They also write no bytes, not even a pad, which is why the stream
    // stays empty.
    AddTiffAsciiEntry(list, stream, 270, "");
    AddTiffUtf16Entry(list, stream, 40091, u"");
    AddTiffUserCommentEntry(list, stream, "UNICODE\0"sv, u"");
    AddTiffUserCommentEntry(list, stream, "ASCII", u"text");  // not 8 bytes
    AddTiffShortEntry(list, 34850, 2, &set);
    AddTiffUndefinedEntry(list, 41729, 1, &set);
    AddTiffRationalEntry(list, stream, 33434, &set, 1.0 / 60);
    TTagsHandler noNote;
    AddTiffMakerNoteEntry(list, stream, 37500, noNote);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(stream.Size(), 0u);

    // A tag that is in the set is added.
    AddTiffRationalEntry(list, stream, 33437, &set, 2.8);
    EXPECT_EQ(list.size(), 1u);
}

// A maker note of the plain layout (no signature) with one UNDEFINED block of `size` bytes.
std::vector<uint8_t> PlainNote(uint32_t size) {
    // Little-endian directory with one entry of tag 1. The block's offset 18 is the 2-byte count
    // plus one 12-byte entry plus the 4-byte next link. The block bytes count up from 0.
    TMemoryStream note;
    note.WriteU16(1, true);
    note.WriteU16(1, true);
    note.WriteU16(kTiffUndefined, true);
    note.WriteU32(size, true);
    note.WriteU32(18, true);  // the block follows the directory
    note.WriteU32(0, true);
    for (uint32_t i = 0; i < size; ++i) {
        note.WriteByte(static_cast<uint8_t>(i));
    }
    return note.Vector();
}

TEST(TiffWriter, MakerNote) {
    TTagsHandler note;
    note.ReadMakerNote(PlainNote(6), 0, true);
    ASSERT_EQ(note.EntryCount(), 1);
    // The note starts at 8, after a zero pad at the odd position 7. Its count covers every byte
    // written after that.
    TMemoryStream stream(std::vector<uint8_t>(7, 0xEE));
    stream.Seek(7);
    TTiffEntryList list;
    AddTiffMakerNoteEntry(list, stream, 37500, note);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Type, kTiffUndefined);
    EXPECT_EQ(list[0].Value, 8u);
    EXPECT_EQ(list[0].Count, stream.Size() - 8);
    EXPECT_EQ(stream.Bytes()[7], 0);

    // A note the handler refuses to write (too long) leaves neither an entry nor the padding.
    TTagsHandler tooLong;
    // A 65000-byte block makes the handler refuse to write the note.
    tooLong.ReadMakerNote(PlainNote(65000), 0, true);
    ASSERT_EQ(tooLong.EntryCount(), 1);
    TMemoryStream untouched(std::vector<uint8_t>(7, 0xEE));
    untouched.Seek(7);
    TTiffEntryList none;
    AddTiffMakerNoteEntry(none, untouched, 37500, tooLong);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(untouched.Size(), 7u);
    EXPECT_EQ(untouched.Position(), 7u);
}

TEST(TiffWriter, IptcAndXmpTags) {
    // A 16-byte block fills 4 longs. An 18-byte block is rounded up to 20 bytes, which is 5 longs.
    // In both cases the stream at 3 gets a pad to 4 first.
    for (const auto& [text, size, count] :
         {std::tuple{"abcd"sv, 16u, 4u}, std::tuple{"abcdef"sv, 18u, 5u}}) {
        TImageParams params;
        params.IptcInfo.AddText(2, 120, text);
        ASSERT_EQ(params.IptcInfo.BuildBlock(false).size(), size);
        TMemoryStream stream(std::vector<uint8_t>(3, 0xEE));
        stream.Seek(3);
        TTiffEntryList list;
        TProgressRecord progress;
        WriteTiffIptc(list, stream, params, progress);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Tag, 33723);
        EXPECT_EQ(list[0].Type, kTiffLong);
        EXPECT_EQ(list[0].Count, count);
        EXPECT_EQ(list[0].Value, 4u);
        // Every byte the count claims is written; the padding is zeros.
        EXPECT_EQ(stream.Size(), 4 + 4 * count);
        std::vector<uint8_t> expected = params.IptcInfo.BuildBlock(false);
        expected.resize(4 * count, 0);
        EXPECT_EQ(Tail(stream, 4), expected);
    }

    // Default parameters carry neither IPTC nor an XMP packet, so neither writer adds anything.
    TImageParams params;
    TMemoryStream stream(std::vector<uint8_t>(1, 0xEE));
    stream.Seek(1);
    TTiffEntryList list;
    TProgressRecord progress;
    WriteTiffIptc(list, stream, params, progress);
    WriteTiffXmp(list, stream, params, progress);
    EXPECT_TRUE(list.empty());
    // A packet with an embedded zero is written whole. Its count is 3 and its bytes start at 2,
    // after the pad at 1.
    params.XmpPacket = std::string("x\0y"sv);
    WriteTiffXmp(list, stream, params, progress);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Tag, 700);
    EXPECT_EQ(list[0].Type, kTiffByte);
    EXPECT_EQ(list[0].Count, 3u);
    EXPECT_EQ(list[0].Value, 2u);  // never held in the entry
    EXPECT_EQ(Tail(stream, 2), Bytes("x\0y"sv));
    EXPECT_FALSE(progress.Aborting);
}

TEST(TiffWriter, NewStreamWithoutExif) {
    // The description, both resolutions and a resolution unit of 2 are expected in IFD0, in tag
    // order.
    TImageParams params;
    params.TiffImageDescription = "desc";
    params.SetDpiX(72);
    params.SetDpiY(96);
    TMemoryStream stream;
    TProgressRecord progress;
    EXPECT_EQ(EncodeTiffStream(stream, nullptr, params, progress), 1);
    test::WrittenTiff tiff(stream.Bytes());
    EXPECT_EQ(tiff.Tags(tiff.ifd0), (std::vector<uint16_t>{270, 282, 283, 296}));
    EXPECT_EQ(ReadTiffRational(tiff.ifd0, 282, 0), 72);
    EXPECT_EQ(ReadTiffRational(tiff.ifd0, 283, 0), 96);
    EXPECT_EQ(ReadTiffInteger(tiff.ifd0, 296, 0), 2);
    EXPECT_EQ(tiff.ifd0Next, 0u);
    // Header, value areas, then the directory at the next even position.
    EXPECT_EQ(tiff.ifd0Offset, 24u);
    EXPECT_EQ(stream.Size(), 24u + 2 + 4 * 12 + 4);
}

TEST(TiffWriter, AppendInsertsAtTheLoadIndex) {
    TImageParams first;
    first.TiffImageDescription = "first";
    TMemoryStream stream;
    TProgressRecord progress;
    ASSERT_EQ(EncodeTiffStream(stream, nullptr, first, progress), 1);
    const uint32_t oldIfd0 = test::WrittenTiff(stream.Bytes()).ifd0Offset;

    // Load index 1: behind the old directory.
    {
        // With load index 1 the new directory goes after the old one. The header keeps pointing at
        // the old directory, and the link to the new directory is even.
        TMemoryStream behind(stream.Vector());
        TImageParams second;
        second.TiffImageDescription = "second";
        second.SetLoadIndex(1);
        EXPECT_EQ(EncodeTiffStream(behind, nullptr, second, progress, {.Append = true}), 2);
        test::WrittenTiff tiff(behind.Bytes());
        EXPECT_EQ(tiff.ifd0Offset, oldIfd0);
        EXPECT_EQ(tiff.directoryCount, 2);
        std::string text;
        ReadTiffString(tiff.ifd1, 270, true, text);
        EXPECT_EQ(text, "second");
        EXPECT_EQ(tiff.ifd0Next % 2, 0u);
    }
    // Load index 0: the header points at the new directory, whose successor is the old one.
    {
        // The default load index puts the new directory first in the chain.
        TMemoryStream before(stream.Vector());
        TImageParams second;
        second.TiffImageDescription = "second";
        EXPECT_EQ(EncodeTiffStream(before, nullptr, second, progress, {.Append = true}), 2);
        test::WrittenTiff tiff(before.Bytes());
        EXPECT_NE(tiff.ifd0Offset, oldIfd0);
        EXPECT_EQ(tiff.ifd0Next, oldIfd0);
        std::string text;
        ReadTiffString(tiff.ifd0, 270, true, text);
        EXPECT_EQ(text, "second");
        ReadTiffString(tiff.ifd1, 270, true, text);
        EXPECT_EQ(text, "first");
    }
    EXPECT_FALSE(progress.Aborting);
}

TEST(TiffWriter, AppendRefusesWhatItDidNotWrite) {
    // Each target must be refused with a result of 0 and Aborting set, leaving its bytes
    // unchanged.
    const std::vector<std::vector<uint8_t>> targets = {
        {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0},
        {},
        // A chain that returns to its own directory.
        {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0},
        // A link past the end.
        {'I', 'I', 42, 0, 200, 0, 0, 0},
    };
    // A load index that names no place in the chain.
    {
        TImageParams first;
        TMemoryStream stream;
        TProgressRecord progress;
        EncodeTiffStream(stream, nullptr, first, progress);
        const std::vector<uint8_t> before = stream.Vector();
        // A load index of -1 names no position, so the append must fail without changing the file
        // it was given.
        first.SetLoadIndex(-1);
        stream.Seek(0);
        EXPECT_EQ(EncodeTiffStream(stream, nullptr, first, progress, {.Append = true}), 0);
        EXPECT_TRUE(progress.Aborting);
        EXPECT_EQ(stream.Vector(), before);
    }
    for (const auto& target : targets) {
        TMemoryStream stream(target);
        TImageParams params;
        // Index 1 makes the writer follow the existing chain to its end, which is where a loop or
        // a link past the end is met.
        params.SetLoadIndex(1);  // the walk goes through the whole chain
        TProgressRecord progress;
        EXPECT_EQ(EncodeTiffStream(stream, nullptr, params, progress, {.Append = true}), 0);
        EXPECT_TRUE(progress.Aborting);
        EXPECT_EQ(stream.Vector(), target);
    }
}

TEST(TiffWriter, AbortingSkipsTheDirectoryAndHeader) {
    TImageParams params;
    TMemoryStream stream;
    TProgressRecord progress;
    // Aborting is set before encoding starts. Only the 8 bytes reserved for the header and 16
    // bytes of value areas are expected, with the header left as zeros and no directory written.
    progress.Aborting = true;
    EncodeTiffStream(stream, nullptr, params, progress);
    // The place for the header and the value areas only.
    const ByteSpanReader in(stream.Bytes());
    EXPECT_EQ(in.U16(0, true), 0);
    EXPECT_EQ(stream.Size(), 8u + 16);
}

}  // namespace
}  // namespace kn
