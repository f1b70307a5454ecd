/*
 * Builds the entry list of a little-endian TIFF directory and writes its value areas: each Add
 * function either packs a value into the entry's 4-byte field or writes the bytes to the stream at
 * an even position and records that position as the entry's value. Entries collect in any order
 * while value areas go straight to the stream; WriteTiffDirectory then sorts the entries by tag,
 * writes the directory after the areas and empties the list. An optional tag set filters some
 * entries, and a null set lets every tag through.
 */
#include <algorithm>
#include <string>

#include "metadata/MakerNote.h"
#include "metadata/TiffWriter.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

// A null set accepts every tag; otherwise the set is searched linearly.
bool Allowed(const TExifTagSet* set, uint16_t tag) {
    return set == nullptr || std::find(set->begin(), set->end(), tag) != set->end();
}

// Up to four bytes as they would lie in a little-endian value field.
uint32_t PackedField(std::span<const uint8_t> bytes) {
    // Byte i goes to bits 8·i, so the little-endian write puts it back as file byte i; e.g. 0x41
    // 0x42 give 0x4241. Bytes beyond the fourth are ignored.
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) {
        value |= uint32_t{bytes[i]} << (8 * i);
    }
    return value;
}

std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void AddValueArea(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag, uint16_t type,
                  uint32_t count, std::span<const uint8_t> bytes) {
    // The area starts on an even position, and its offset is taken before the bytes are written.
    const uint64_t offset = AlignTiffOutput(stream);
    list.push_back({tag, type, count, static_cast<uint32_t>(offset)});
    stream.Write(bytes);
}

// Bytes counted one by one: in the entry up to 4, else in a value area.
void AddByteValue(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag, uint16_t type,
                  std::span<const uint8_t> bytes) {
    const auto count = static_cast<uint32_t>(bytes.size());
    // Four bytes or fewer fit the field; either way the count is the byte count.
    if (bytes.size() <= 4) {
        list.push_back({tag, type, count, PackedField(bytes)});
    } else {
        AddValueArea(list, stream, tag, type, count, bytes);
    }
}

// Appends the value little-endian, low byte first.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Numerator and denominator are stored as their 32-bit patterns, so a negative numerator keeps its
// sign for a signed reader.
void PutRational(std::vector<uint8_t>& out, double value) {
    const TTiffRational r = DoubleToRational(value);
    PutU32(out, static_cast<uint32_t>(r.Numerator));
    PutU32(out, static_cast<uint32_t>(r.Denominator));
}

}  // namespace

uint64_t AlignTiffOutput(TMemoryStream& stream) {
    // An odd position gets one zero byte; e.g. position 13 writes a byte and returns 14.
    if (stream.Position() & 1) {
        stream.WriteByte(0);
    }
    return stream.Position();
}

void AddTiffLongEntry(TTiffEntryList& list, uint16_t tag, uint32_t value) {
    list.push_back({tag, kTiffLong, 1, value});
}

void AddTiffShortEntry(TTiffEntryList& list, uint16_t tag, int32_t value, const TExifTagSet* set) {
    if (Allowed(set, tag)) {
        // Masked to 16 bits, so -1 is stored as 0xFFFF; in the little-endian field the value takes
        // the first two bytes.
        list.push_back({tag, kTiffShort, 1, static_cast<uint32_t>(value) & 0xFFFF});
    }
}

void AddTiffByteEntry(TTiffEntryList& list, uint16_t tag, uint8_t value) {
    list.push_back({tag, kTiffByte, 1, value});
}

void AddTiffUndefinedEntry(TTiffEntryList& list, uint16_t tag, int32_t value,
                           const TExifTagSet* set) {
    if (Allowed(set, tag)) {
        // Only the low byte is data (count 1); the field's other bytes are padding.
        list.push_back({tag, kTiffUndefined, 1, static_cast<uint32_t>(value) & 0xFF});
    }
}

void AddTiffInEntryAscii(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                         std::string_view text) {
    AddByteValue(list, stream, tag, kTiffAscii, BytesOf(text));
}

void AddTiffInEntryBytes(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                         std::string_view bytes) {
    AddByteValue(list, stream, tag, kTiffByte, BytesOf(bytes));
}

void AddTiffInEntryUndefined(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                             std::string_view bytes) {
    AddByteValue(list, stream, tag, kTiffUndefined, BytesOf(bytes));
}

void AddTiffAsciiEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                       std::string_view text) {
    if (text.empty()) {
        return;
    }
    // Up to four characters are stored in the field without a terminating zero; a longer text gets
    // one, counted, so "abcdef" becomes 7 bytes.
    if (text.size() <= 4) {
        AddByteValue(list, stream, tag, kTiffAscii, BytesOf(text));
        return;
    }
    std::string closed(text);
    closed.push_back('\0');
    AddValueArea(list, stream, tag, kTiffAscii, static_cast<uint32_t>(closed.size()),
                 BytesOf(closed));
}

void AddTiffUtf16Entry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                       std::u16string_view text) {
    if (text.empty()) {
        return;
    }
    std::string bytes = Utf16LeBytes(text);
    // Two zero bytes end the text and the count is in bytes, e.g. two characters give 6 bytes and
    // go to a value area, which ReadTiffWideString reads back as 2 units.
    bytes.append(2, '\0');
    AddByteValue(list, stream, tag, kTiffByte, BytesOf(bytes));
}

void AddTiffRationalEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                          const TExifTagSet* set, double value, uint16_t type) {
    if (!Allowed(set, tag)) {
        return;
    }
    // A rational takes 8 bytes, more than the field holds, so it always gets a value area; type
    // sets the entry's type.
    std::vector<uint8_t> bytes;
    PutRational(bytes, value);
    AddValueArea(list, stream, tag, type, 1, bytes);
}

void AddTiffRationalArrayEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                               std::span<const double> values) {
    std::vector<uint8_t> bytes;
    for (const double v : values) {
        PutRational(bytes, v);
    }
    AddValueArea(list, stream, tag, kTiffRational, static_cast<uint32_t>(values.size()), bytes);
}

void AddTiffShortArrayEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                            std::span<const int32_t> values) {
    std::vector<uint8_t> bytes;
    for (const int32_t v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    // AddByteValue counts bytes, so the count is then set to the number of SHORTs: two values pack
    // into the field with count 2, three take a 6-byte area with count 3.
    AddByteValue(list, stream, tag, kTiffShort, bytes);
    list.back().Count = static_cast<uint32_t>(values.size());
}

void AddTiffLongArrayEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                           std::span<const uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (const uint32_t v : values) {
        PutU32(bytes, v);
    }
    AddValueArea(list, stream, tag, kTiffLong, static_cast<uint32_t>(values.size()), bytes);
}

void AddTiffMakerNoteEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                           TTagsHandler& handler) {
    // A handler whose directory size is 12 or less adds no entry and writes nothing.
    if (handler.Directory().Size() <= 12) {
        return;
    }
    // The note goes to the next even position; the padding byte is only written with the note
    // (the stream fills the gap), so a refused note leaves the stream as it was.
    const uint64_t start = stream.Position();
    const uint64_t offset = start + (start & 1);
    stream.Seek(offset);
    const int length = handler.WriteMakerNote(stream);
    // A zero or negative length refuses the note, and the position goes back to where it was.
    if (length <= 0) {
        stream.Seek(start);
        return;
    }
    list.push_back(
        {tag, kTiffUndefined, static_cast<uint32_t>(length), static_cast<uint32_t>(offset)});
}

int CompareTiffEntries(const TTIFFEntry& a, const TTIFFEntry& b) {
    // Tags are widened to int first, so the difference, between -65535 and 65535, cannot wrap as
    // unsigned.
    return int{a.Tag} - int{b.Tag};
}

void SortTiffEntries(TTiffEntryList& list) {
    // Stable, so entries with equal tags keep the order in which they were added.
    std::stable_sort(list.begin(), list.end(), [](const TTIFFEntry& a, const TTIFFEntry& b) {
        return CompareTiffEntries(a, b) < 0;
    });
}

// The directory goes at the next even position, with its entry count, 12-byte entries and next
// link all little-endian. The list is cleared so it can collect the next directory, and the
// directory's offset is returned.
uint32_t WriteTiffDirectory(TTiffEntryList& list, TMemoryStream& stream, uint32_t nextOffset) {
    const auto offset = static_cast<uint32_t>(AlignTiffOutput(stream));
    SortTiffEntries(list);
    stream.WriteU16(static_cast<uint16_t>(list.size()), true);
    for (const TTIFFEntry& e : list) {
        stream.WriteU16(e.Tag, true);
        stream.WriteU16(e.Type, true);
        stream.WriteU32(e.Count, true);
        stream.WriteU32(e.Value, true);
    }
    stream.WriteU32(nextOffset, true);
    list.clear();
    return offset;
}

}  // namespace kn
