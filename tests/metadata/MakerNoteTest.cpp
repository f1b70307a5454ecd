/*
 * Tests TTagsHandler's maker-note reading and writing against notes laid out by BuildNote for each
 * MakerNoteDeviceTable row. A note is a signature, then an optional TIFF header of its own or a
 * 4-byte field, then the entry directory, then value blocks. ValuesOf decodes an entry back into
 * numbers from the handler's Directory copy, so a read, a WriteMakerNote and a second read can be
 * compared number by number. Other cases pin device detection from the signature, the limits on
 * entry count and length, dropping of blocks outside the note, and the copy, clear and stream
 * paths.
 */
#include "metadata/MakerNote.h"

#include <gtest/gtest.h>

#include <string_view>

#include "metadata/ByteSpanReader.h"
#include "metadata/TiffTypes.h"

namespace kn {
namespace {

using namespace std::string_view_literals;

// An entry of a test note: numbers by the type's size (a RATIONAL or DOUBLE is two numbers of
// 4 bytes per value).
struct NoteEntry {
    uint16_t tag;
    uint16_t type;
    // One number per element. For 8-byte types each value is two 4-byte numbers, so {1, 250} is a
    // single RATIONAL.
    std::vector<uint32_t> values;
};

// The count written into the entry: the list length, halved for 8-byte types; {1, 250} of a
// RATIONAL gives 1.
uint32_t CountOf(const NoteEntry& e) {
    return static_cast<uint32_t>(TiffTypeSize(e.type) == 8 ? e.values.size() / 2 : e.values.size());
}

// Writes the low `width` bytes of v, least significant first when `le` and most significant first
// otherwise. For example, 0x0102 in 2 bytes becomes 02 01 or 01 02.
void Put(std::vector<uint8_t>& out, uint32_t v, int width, bool le) {
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (le ? 8 * i : 8 * (width - 1 - i))));
    }
}

std::vector<uint8_t> ValueBytes(const NoteEntry& e, bool le) {
    // An 8-byte element is written as two 4-byte numbers in the note's order, matching how
    // NoteEntry lists it.
    const int width = TiffTypeElementSize(e.type) == 8 ? 4 : TiffTypeElementSize(e.type);
    std::vector<uint8_t> out;
    for (uint32_t v : e.values) {
        Put(out, v, width, le);
    }
    return out;
}

bool NoteLittleEndian(const TMakerNoteDeviceInfo& row, bool le) {
    switch (row.ByteOrderKind) {
        case 2:
            return true;
        case 3:
            return false;
        default:
            return le;  // the enclosing order, or the order of the note's own header
    }
}

// Lays out a note the way a camera of the device row writes it, placed at `notePosition` of the
// enclosing TIFF structure.
std::vector<uint8_t> BuildNote(const TMakerNoteDeviceInfo& row, bool le, int64_t notePosition,
                               const std::vector<NoteEntry>& entries) {
    const bool order = NoteLittleEndian(row, le);
    std::vector<uint8_t> out(row.Signature.begin(), row.Signature.end());
    int64_t headerAt = 0;
    // HeaderKind 1 puts a TIFF header of its own behind the signature: byte order mark, 42, and
    // first-directory offset 8. Its start becomes the base for offsets. HeaderKind 2 puts a 4-byte
    // value of 12 there, always little-endian.
    if (row.HeaderKind == 1) {
        headerAt = static_cast<int64_t>(out.size());
        out.push_back(order ? 'I' : 'M');
        out.push_back(order ? 'I' : 'M');
        Put(out, 42, 2, order);
        Put(out, 8, 4, order);
    } else if (row.HeaderKind == 2) {
        Put(out, 12, 4, true);
    }
    Put(out, static_cast<uint32_t>(entries.size()), 2, order);
    // The directory is reserved first, 12 bytes per entry plus a zero 4-byte next-directory
    // offset, so blocks appended later land after it.
    const size_t fieldsAt = out.size();
    out.resize(out.size() + 12 * entries.size() + 4, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const NoteEntry& e = entries[i];
        std::vector<uint8_t> entry;
        Put(entry, e.tag, 2, order);
        Put(entry, e.type, 2, order);
        Put(entry, CountOf(e), 4, order);
        std::vector<uint8_t> value = ValueBytes(e, order);
        // Values of up to 4 bytes sit zero-padded in the entry; longer ones are appended at an
        // even position and the entry holds their offset.
        if (value.size() <= 4) {
            value.resize(4, 0);
            entry.insert(entry.end(), value.begin(), value.end());
        } else {
            if (out.size() & 1) {
                out.push_back(0);
            }
            const int64_t inNote = static_cast<int64_t>(out.size());
            // With OffsetBase 0, offsets count from the enclosing structure, so the note's
            // position is added: a block at byte 60 of a note at 40 gets 100. Otherwise they count
            // from the note's header start, which is 0 when there is none.
            const int64_t offset = row.OffsetBase == 0 ? notePosition + inNote : inNote - headerAt;
            Put(entry, static_cast<uint32_t>(offset), 4, order);
            out.insert(out.end(), value.begin(), value.end());
        }
        std::copy(entry.begin(), entry.end(), out.begin() + fieldsAt + 12 * i);
    }
    return out;
}

// The numbers a held entry stands for, decoded in the order the handler read them in.
std::vector<uint32_t> ValuesOf(const TTagsHandler& h, uint16_t tag) {
    // Values are read in the byte order the handler settled on for the note, not the caller's.
    // Blocks over 4 bytes are taken from the handler's Directory bytes at the entry's Value, so
    // after a read offsets refer to that copy.
    const bool le = h.DeviceInfo().ValuesBigEndian == 0;
    for (const TMakerNoteEntry& e : h.Entries()) {
        if (e.Tag != tag) {
            continue;
        }
        const int width = TiffTypeElementSize(e.Type) == 8 ? 4 : TiffTypeElementSize(e.Type);
        const uint64_t size = static_cast<uint64_t>(TiffTypeSize(e.Type)) * e.Count;
        std::vector<uint8_t> bytes;
        if (size > 4) {
            const auto block = ByteSpanReader(h.Directory().Bytes()).Slice(e.Value, size);
            if (!block) {
                // An offset outside the copy yields 0xDEAD, which no expected list contains, so
                // the comparison fails.
                return {0xDEAD};
            }
            bytes.assign(block->begin(), block->end());
        } else {
            // An inline value is serialised again in the note's order and cut to its real size; a
            // SHORT of 7 in a little-endian note becomes 07 00.
            Put(bytes, e.Value, 4, le);
            bytes.resize(size);
        }
        std::vector<uint32_t> values;
        const ByteSpanReader in(bytes);
        for (size_t at = 0; at + width <= bytes.size(); at += width) {
            values.push_back(width == 1   ? *in.U8(at)
                             : width == 2 ? *in.U16(at, le)
                                          : *in.U32(at, le));
        }
        return values;
    }
    return {};
}

// Mixes values that fit in the entry (one or two SHORTs, a LONG, a 3-byte string) with ones
// needing a block. The block values are an 11-byte string, a RATIONAL, three SHORTs, five
// undefined bytes and two LONGs, so both paths are exercised.
const std::vector<NoteEntry> kEntries = {
    {1, kTiffShort, {7}},
    {2, kTiffShort, {100, 200}},
    {3, kTiffLong, {0x01020304}},
    {4, kTiffAscii, {'a', 'b', 0}},
    {5, kTiffAscii, {'s', 'e', 'r', 'i', 'a', 'l', ' ', 'n', 'o', '.', 0}},
    {6, kTiffRational, {1, 250}},
    {7, kTiffShort, {1, 2, 3}},
    {8, kTiffUndefined, {9, 8, 7, 6, 5}},
    {9, kTiffLong, {11, 22}},
};

void ExpectValues(const TTagsHandler& h, const std::string& where) {
    ASSERT_EQ(h.EntryCount(), kEntries.size()) << where;
    for (const NoteEntry& e : kEntries) {
        EXPECT_EQ(ValuesOf(h, e.tag), e.values) << where << " tag " << e.tag;
    }
}

// Fills `position` bytes with 0xAA so the note lands at a nonzero stream offset. WriteMakerNote
// must return the length written and leave the stream right after it. Only the note's bytes are
// returned.
std::vector<uint8_t> WriteAt(TTagsHandler& h, int64_t position, int* length) {
    TMemoryStream out(std::vector<uint8_t>(position, 0xAA));
    out.Seek(position);
    *length = h.WriteMakerNote(out);
    EXPECT_EQ(out.Position(), static_cast<uint64_t>(position + *length));
    const auto bytes = out.Bytes().subspan(position);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Every device row, in every byte order it can come in, reads, writes and reads back with the
// same numbers; a second write gives the same bytes.
TEST(MakerNote, EveryDeviceRowRoundTrips) {
    std::vector<TMakerNoteDeviceInfo> rows(MakerNoteDeviceTable().begin(),
                                           MakerNoteDeviceTable().end());
    // The default-constructed row stands for a note whose start matches no row.
    rows.push_back(TMakerNoteDeviceInfo{});  // a camera without a known signature
    for (const TMakerNoteDeviceInfo& row : rows) {
        for (bool le : {true, false}) {
            const std::string where =
                (row.Signature.empty() ? "default" : row.Signature.substr(0, 5)) + "/" +
                std::to_string(row.HeaderKind) + (le ? "/II" : "/MM");
            TTagsHandler h;
            const std::vector<uint8_t> note = BuildNote(row, le, 40, kEntries);
            // Reading keeps the raw note unchanged and must pick the row by its signature.
            h.ReadMakerNote(note, 40, le);
            EXPECT_EQ(h.DeviceInfo().Signature, row.Signature) << where;
            EXPECT_EQ(h.RawData(), note) << where;
            ExpectValues(h, where);

            int length = 0;
            const std::vector<uint8_t> written = WriteAt(h, 40, &length);
            ASSERT_GT(length, 0) << where;
            EXPECT_EQ(written.size(), static_cast<size_t>(length)) << where;
            // Every written note has an even length.
            EXPECT_EQ(length % 2, 0) << where;

            // The TIFF writer's structures are little-endian.
            TTagsHandler back;
            back.ReadMakerNote(written, 40, true);
            ExpectValues(back, where + " rewritten");
            int again = 0;
            // Writing the reread note must reproduce the same bytes, so writing is stable.
            EXPECT_EQ(WriteAt(back, 40, &again), written) << where;
        }
    }
}

TEST(MakerNote, NikonNoteWithItsOwnBigEndianHeader) {
    const TMakerNoteDeviceInfo nikon = MakerNoteDeviceTable()[2];
    // Built big-endian and read as though the enclosing file were little-endian. The handler must
    // take the order from the note's own header and report header-based offsets.
    const std::vector<uint8_t> note = BuildNote(nikon, false, 300, kEntries);
    ASSERT_EQ(std::string(note.begin() + 10, note.begin() + 18), "MM\0\x2A\0\0\0\x08"sv);
    TTagsHandler h;
    h.ReadMakerNote(note, 300, true);
    EXPECT_EQ(h.DeviceInfo().ValuesBigEndian, 1);
    EXPECT_EQ(h.DeviceInfo().OffsetBase, 1);
    ExpectValues(h, "nikon");

    int length = 0;
    const std::vector<uint8_t> written = WriteAt(h, 64, &length);
    EXPECT_EQ(std::string(written.begin() + 10, written.begin() + 18), "MM\0\x2A\0\0\0\x08"sv);
    // Entry 5 (11 ASCII bytes) points into the note, counted from the header at byte 10.
    const ByteSpanReader in(written);
    // Tag 5 is the fifth entry, index 4. It sits after the 10-byte signature, the 8-byte header
    // and the 2-byte count: 10 + 8 + 2 + 48 = 68.
    const int64_t entry5 = 10 + 8 + 2 + 12 * 4;
    EXPECT_EQ(*in.U16(entry5, false), 5);
    const uint32_t offset = *in.U32(entry5 + 8, false);
    // The string lies at 10 + offset, since offsets count from the header at byte 10, although the
    // note was written at stream position 64.
    const auto text = in.Slice(10 + offset, 11);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), "serial no.\0"sv);
}

TEST(MakerNote, DeviceDetection) {
    struct Row {
        std::string_view raw;
        std::string_view signature;
    };
    // Each raw start must select the given signature, and an empty signature means no row. "SO"
    // alone still maps to a row, while a Nikon start with 02 00 in place of 02 10, or an OLYMP
    // start, match none.
    const Row rows[] = {
        {"SO"sv, "SONY CAM \0\0\0"sv},
        {"SONY DSC \0\0\0\x01\x00"sv, "SONY DSC \0\0\0"sv},
        {"Nikon\0\x02\x10\0\0MM"sv, "Nikon\0\x02\x10\0\0"sv},
        {"Nikon\0\x01\0\x01\0"sv, "Nikon\0\x01\0"sv},
        {"Nikon\0\x02\x00\0\0"sv, ""sv},
        {"QVC\0\0\0\0\x01"sv, "QVC\0\0\0"sv},
        {"EPSON\0\x01\0"sv, "EPSON\0\x01\0"sv},
        {"Panasonic\0\0\0"sv, "Panasonic\0\0\0"sv},
        {"FUJIFILM\x0C\0\0\0"sv, "FUJIFILM"sv},
        {"OLYMP\0\x01\0"sv, ""sv},
    };
    for (const Row& r : rows) {
        TTagsHandler h;
        h.SetRawData(std::vector<uint8_t>(r.raw.begin(), r.raw.end()));
        h.DetectDevice();
        EXPECT_EQ(h.DeviceInfo().Signature, r.signature) << r.raw;
    }
}

TEST(MakerNote, LimitsOnEntryCountAndLength) {
    const TMakerNoteDeviceInfo plain;
    for (int n : {255, 256, 257}) {
        std::vector<NoteEntry> entries;
        for (int i = 0; i < n; ++i) {
            entries.push_back({static_cast<uint16_t>(i), kTiffShort, {static_cast<uint32_t>(i)}});
        }
        TTagsHandler h;
        h.ReadMakerNote(BuildNote(plain, true, 0, entries), 0, true);
        // Up to 256 entries are read; 257 is refused entirely, leaving neither entries nor raw
        // data.
        EXPECT_EQ(h.EntryCount(), n <= 256 ? n : 0) << n;
        EXPECT_EQ(h.RawLength() > 0, n <= 256) << n;
    }
    struct Row {
        const char* what;
        std::vector<uint8_t> note;
        int entries;
    };
    const Row rows[] = {
        {"one byte", {1}, 0},
        {"count larger than the note allows", {3, 0, 1, 0, 3, 0, 1, 0, 0, 0, 5, 0, 0, 0}, 0},
        // Two entries fit the length test but the second runs past the end: one is kept.
        {"directory starting late",
         {'Q', 'V', 'C', 0, 0, 0, 0, 2, 0, 1, 0, 3, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1},
        {"FUJIFILM directory offset past the end",
         {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 0xFF, 0xFF, 0, 0, 1, 0},
         0},
        {"FUJIFILM directory offset before the note",
         {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 0, 0, 0, 0, 1, 0},
         0},
        {"Nikon header cut short", {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'I', 'I'}, 0},
    };
    for (const Row& r : rows) {
        TTagsHandler h;
        h.ReadMakerNote(r.note, 0, true);
        EXPECT_EQ(h.EntryCount(), r.entries) << r.what;
        // Whenever no entry survives, neither raw data nor a directory copy may be held.
        if (r.entries == 0) {
            EXPECT_EQ(h.RawLength(), 0) << r.what;
            EXPECT_EQ(h.Directory().Size(), 0u) << r.what;
        }
    }
}

TEST(MakerNote, DataBlocksOutsideTheNoteAreDropped) {
    // Entry 1: a block past the end; 2: starts inside but runs out; 3: before the note; 4: a
    // count whose size overflows 32 bits; 5: a sound block.
    TTagsHandler h;
    // Default row with the note at position 1000, so block offsets count from the enclosing
    // structure.
    std::vector<uint8_t> note = BuildNote(TMakerNoteDeviceInfo{}, true, 1000,
                                          {{1, kTiffLong, {1, 2}},
                                           {2, kTiffLong, {1, 2}},
                                           {3, kTiffLong, {1, 2}},
                                           {4, kTiffDouble, {1, 2}},
                                           {5, kTiffLong, {5, 6}}});
    // Overwrites the count and value fields of entry `entry` in place, little-endian, after the
    // note's 2-byte entry count.
    auto patch = [&](int entry, uint32_t count, uint32_t value) {
        const size_t at = 2 + 12 * entry;
        for (int i = 0; i < 4; ++i) {
            note[at + 4 + i] = static_cast<uint8_t>(count >> 8 * i);
            note[at + 8 + i] = static_cast<uint8_t>(value >> 8 * i);
        }
    };
    // 1000 + size lies just past the note's end, 4 less leaves only 4 of the 8 bytes inside, and
    // 990 lies before the note.
    patch(0, 2, 1000 + static_cast<uint32_t>(note.size()));
    patch(1, 2, 1000 + static_cast<uint32_t>(note.size()) - 4);
    patch(2, 2, 990);
    // 0x80000000 DOUBLEs would take 2^34 bytes, more than 32 bits hold.
    patch(3, 0x80000000u, 1000);
    h.ReadMakerNote(note, 1000, true);
    ASSERT_EQ(h.EntryCount(), 5);
    // Each bad entry is kept, with its count and value zeroed.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(h.Entries()[i].Count, 0u) << i;
        EXPECT_EQ(h.Entries()[i].Value, 0u) << i;
    }
    EXPECT_EQ(ValuesOf(h, 5), (std::vector<uint32_t>{5, 6}));
    // Count, five 12-byte entries and only entry 5's 8-byte block.
    EXPECT_EQ(h.Directory().Size(), 2u + 12 * 5 + 8);
}

TEST(MakerNote, BlocksSharedByManyEntriesAreCopiedOnlyWithinTheNotesSize) {
    // 200 entries that all point at one 1000-byte block.
    std::vector<uint8_t> note =
        BuildNote(TMakerNoteDeviceInfo{}, true, 0, std::vector<NoteEntry>(200, {1, kTiffByte, {}}));
    // The block starts right after the directory; with position 0 and the default row, that byte
    // index is also the offset.
    const uint32_t block = static_cast<uint32_t>(note.size());
    note.resize(note.size() + 1000, 0x5A);
    for (int i = 0; i < 200; ++i) {
        const size_t at = 2 + 12 * i;
        note[at + 4] = 1000 & 0xFF;
        note[at + 5] = 1000 >> 8;
        note[at + 8] = block & 0xFF;
        note[at + 9] = block >> 8 & 0xFF;
    }
    TTagsHandler h;
    h.ReadMakerNote(note, 0, true);
    ASSERT_EQ(h.EntryCount(), 200);
    // All 200 entries claim the same 1000 bytes. The copy stays within the directory plus the
    // note's size, so the first entry keeps its 1000 and the last is cut to count 0.
    EXPECT_LE(h.Directory().Size(), 2 + 12 * 200 + note.size());
    EXPECT_EQ(h.Entries()[0].Count, 1000u);
    EXPECT_EQ(h.Entries()[199].Count, 0u);
}

TEST(MakerNote, TypeSizesDecideWhatIsABlock) {
    TTagsHandler h;
    h.ReadMakerNote(BuildNote(TMakerNoteDeviceInfo{}, true, 0,
                              {{1, kTiffDouble, {1, 2, 3, 4}}, {2, 13, {0x44332211}}}),
                    0, true);
    ASSERT_EQ(h.EntryCount(), 2);
    EXPECT_EQ(h.Entries()[0].Count, 2u);
    // Count, two entries and only the 16-byte block of two DOUBLEs.
    EXPECT_EQ(h.Directory().Size(), 2u + 24 + 16);
    // Type 13 counts as one byte per value: four values held in the entry.
    TTagsHandler t;
    // Tag 1, type 13, count 4, inline bytes 11 22 33 44, then a zero next-directory offset.
    std::vector<uint8_t> note = {1, 0, 2, 0, 13, 0, 4, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0};
    t.ReadMakerNote(note, 0, true);
    ASSERT_EQ(t.EntryCount(), 1);
    EXPECT_EQ(t.Entries()[0].Value, 0x44332211u);
    // The copy holds the count and one entry with no block: 2 + 12.
    EXPECT_EQ(t.Directory().Size(), 14u);
}

TEST(MakerNote, BlocksLieBackToBackAndAreWrittenAtEvenPositions) {
    TTagsHandler h;
    h.ReadMakerNote(BuildNote(TMakerNoteDeviceInfo{}, true, 0,
                              {{1, kTiffUndefined, {1, 2}},
                               {2, kTiffUndefined, {1, 2, 3, 4, 5}},
                               {3, kTiffUndefined, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}),
                    0, true);
    ASSERT_EQ(h.EntryCount(), 3);
    const uint32_t first = 2 + 12 * 3;
    // In the copy, blocks lie back to back with no padding: the 5-byte block at 38 and the 10-byte
    // one at 43.
    EXPECT_EQ(h.Entries()[1].Value, first);
    EXPECT_EQ(h.Entries()[2].Value, first + 5);
    EXPECT_EQ(h.Directory().Size(), first + 15);

    int length = 0;
    const std::vector<uint8_t> written = WriteAt(h, 0, &length);
    const ByteSpanReader in(written);
    const uint32_t a = *in.U32(2 + 12 + 8, true);
    const uint32_t b = *in.U32(2 + 24 + 8, true);
    // When written, the first block follows the 4-byte next-directory offset at 42, and each block
    // starts at an even position.
    EXPECT_EQ(a, 2u + 36 + 4);
    EXPECT_EQ(b, a + 6);  // one pad byte behind the 5-byte block
    EXPECT_EQ(written[a + 5], 0);
    // The note ends with the 10-byte block at b, which already ends at an even length.
    EXPECT_EQ(length, static_cast<int>(b + 10));
}

TEST(MakerNote, TooLongToWrite) {
    // At position 0, a 64982-byte block gives exactly 65000 bytes (2 + 12 + 4 + 64982) and is
    // written. At position 1, a 64983-byte block is refused with 0, and the stream keeps its size
    // and position.
    for (const auto& [position, blockSize, expected] :
         {std::tuple{1, 64983, 0}, std::tuple{0, 64982, 65000}}) {
        std::vector<uint32_t> block(blockSize, 0x33);
        TTagsHandler h;
        h.ReadMakerNote(BuildNote(TMakerNoteDeviceInfo{}, true, 0, {{1, kTiffUndefined, block}}), 0,
                        true);
        ASSERT_EQ(h.EntryCount(), 1);
        TMemoryStream out(std::vector<uint8_t>(position, 0xAA));
        out.Seek(position);
        EXPECT_EQ(h.WriteMakerNote(out), expected) << blockSize;
        if (expected == 0) {
            EXPECT_EQ(out.Position(), static_cast<uint64_t>(position));
            EXPECT_EQ(out.Size(), static_cast<uint64_t>(position));
        }
    }
}

TEST(MakerNote, CopyClearAndStreamReading) {
    const std::vector<uint8_t> note = BuildNote(MakerNoteDeviceTable()[7], true, 0, kEntries);
    TTagsHandler source;
    source.ReadMakerNote(note, 0, true);
    ASSERT_EQ(source.EntryCount(), kEntries.size());

    TTagsHandler copy;
    // The target already holds a note of its own, which the copy must replace in full.
    copy.ReadMakerNote(BuildNote(TMakerNoteDeviceInfo{}, true, 0, {{1, kTiffShort, {1}}}), 0, true);
    copy.CopyTagsFrom(source);
    EXPECT_EQ(copy.RawData(), source.RawData());
    EXPECT_EQ(copy.DeviceInfo(), source.DeviceInfo());
    EXPECT_EQ(copy.Directory().Vector(), source.Directory().Vector());
    ExpectValues(copy, "copy");

    copy.Clear();
    EXPECT_EQ(copy.RawLength(), 0);
    EXPECT_EQ(copy.EntryCount(), 0);
    EXPECT_EQ(copy.Directory().Size(), 0u);
    EXPECT_EQ(copy.DeviceInfo(), TMakerNoteDeviceInfo{});
    // Clearing the copy leaves the source intact, so the copy holds its own data.
    ExpectValues(source, "source after the copy was cleared");

    // From a stream: the note must lie in it in full.
    std::vector<uint8_t> bytes(20, 0);
    bytes.insert(bytes.end(), note.begin(), note.end());
    TMemoryStream stream(bytes);
    stream.Seek(20);
    TTagsHandler fromStream;
    // Reads `note.size()` bytes from the stream's current position, which is 20, where the note
    // begins.
    fromStream.ReadMakerNote(stream, static_cast<int64_t>(note.size()), true);
    ExpectValues(fromStream, "stream");
    stream.Seek(20);
    // One byte more than the stream holds: nothing is read, and the entries from the previous read
    // are gone.
    fromStream.ReadMakerNote(stream, static_cast<int64_t>(note.size()) + 1, true);
    EXPECT_EQ(fromStream.EntryCount(), 0);
}

}  // namespace
}  // namespace kn
