/*
 * Reads a loaded TIFF directory: LoadTiffDirectory walks a chain of directories from a
 * header-relative offset and fills Entries with one chosen directory, and the readers then look
 * tags up in those entries and decode them. Every read goes through a ByteSpanReader over the
 * directory's stream, so positions outside it yield nullopt and the readers fall back to a
 * default, an empty output or nullopt. Offsets held in entries count from Base, the stream
 * position of the TIFF header. Each entry's value field was loaded as one 32-bit number in the
 * directory's byte order, which the helpers here take apart again. Stream, LittleEndian and Base
 * must be set before loading.
 */
#include "metadata/TiffDirectory.h"

#include <algorithm>
#include <span>
#include <unordered_set>

#include "metadata/ByteSpanReader.h"
#include "metadata/MakerNote.h"
#include "metadata/TiffTypes.h"
#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

// A directory without a stream reads through an empty span, so its reads find no bytes and callers
// take their fallbacks.
ByteSpanReader ReaderOf(const TTIFFDirectory& dir) {
    return ByteSpanReader(dir.Stream ? dir.Stream->Bytes() : std::span<const uint8_t>());
}

// Takes the first entry with the tag, so the readers never see later entries of a repeated tag.
const TTIFFEntry* FindEntry(const TTIFFDirectory& dir, uint16_t tag) {
    const int index = FindTiffTag(tag, dir);
    return index < 0 ? nullptr : &dir.Entries[index];
}

// Where a value area lies in the stream.
int64_t AreaOffset(const TTIFFDirectory& dir, const TTIFFEntry& entry) {
    // Entry values count from the TIFF header, so the header's stream position is added; e.g. Base
    // 12 and Value 8 give stream position 20.
    return dir.Base + static_cast<int64_t>(entry.Value);
}

// The value field's four bytes in the order they lie in the file.
std::string FieldBytes(const TTIFFDirectory& dir, const TTIFFEntry& entry) {
    // Undoes the 32-bit load: for little-endian the file's first byte is the low byte, for
    // big-endian the high byte, so a Value of 0x11223344 gives 44 33 22 11 or 11 22 33 44.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const int shift = dir.LittleEndian ? 8 * i : 8 * (3 - i);
        bytes[i] = static_cast<char>(entry.Value >> shift);
    }
    return bytes;
}

// Reads item n of a SHORT or LONG entry from the value field when it fits there, else from the
// value area at 2 or 4 bytes per item; other types, a negative n and items outside the stream give
// nullopt.
std::optional<int32_t> EntryItem(const TTIFFDirectory& dir, const TTIFFEntry& e, int n) {
    if (n < 0) {
        return std::nullopt;
    }
    const bool le = dir.LittleEndian != 0;
    const ByteSpanReader in = ReaderOf(dir);
    if (e.Type == kTiffLong) {
        if (e.Count == 1) {
            return static_cast<int32_t>(e.Value);
        }
        const auto v = in.U32(AreaOffset(dir, e) + 4 * static_cast<int64_t>(n), le);
        return v ? std::optional<int32_t>(static_cast<int32_t>(*v)) : std::nullopt;
    }
    if (e.Type == kTiffShort) {
        if (e.Count == 1) {
            return TiffEntryInteger(dir, e);
        }
        if (e.Count == 2) {
            // Two SHORTs fill the field: the first is the low half when little-endian and the high
            // half when big-endian, so n 0 on a big-endian entry with Value 0x00050007 gives 5.
            const bool low = (n == 0) == le;
            return static_cast<int32_t>(low ? e.Value & 0xFFFF : e.Value >> 16);
        }
        const auto v = in.U16(AreaOffset(dir, e) + 2 * static_cast<int64_t>(n), le);
        return v ? std::optional<int32_t>(*v) : std::nullopt;
    }
    return std::nullopt;
}

// Reads both 32-bit halves of a RATIONAL at a stream position; either half lying outside the
// stream gives nullopt.
std::optional<double> RationalAt(const TTIFFDirectory& dir, int64_t offset) {
    const ByteSpanReader in = ReaderOf(dir);
    const auto num = in.U32(offset, dir.LittleEndian != 0);
    const auto den = in.U32(offset + 4, dir.LittleEndian != 0);
    if (!num || !den) {
        return std::nullopt;
    }
    // Both halves are taken as signed, whatever the type: an unsigned numerator of 2^31 or
    // more reads as negative, as stored files expect.
    const int32_t d = static_cast<int32_t>(*den);
    return static_cast<double>(static_cast<int32_t>(*num)) / (d == 0 ? 1 : d);
}

}  // namespace

// Only directory n is parsed into Entries; the others are counted by reading their entry count and
// skipping 2 + 12 per entry bytes to the link. Entries and counts are reset first, so when n is
// never reached the directory stays empty and false is returned. E.g. a chain of three directories
// with n 1 loads the second and sets directoryCount to 3 when each link lies in the stream.
bool LoadTiffDirectory(int n, int64_t firstOffset, TTIFFDirectory& dir, int& directoryCount) {
    dir.Entries.clear();
    dir.EntryCount = 0;
    directoryCount = 0;
    const ByteSpanReader in = ReaderOf(dir);
    const bool le = dir.LittleEndian != 0;
    const int64_t size = static_cast<int64_t>(in.Size());
    bool loaded = false;
    // Offsets already walked; a link back to one of them ends the walk instead of looping.
    std::unordered_set<int64_t> visited;

    // No directory can start inside the 8-byte header.
    int64_t offset = firstOffset < 8 ? 0 : firstOffset;
    while (offset != 0) {
        visited.insert(offset);
        const int64_t at = dir.Base + offset;
        // A count outside the stream or a zero count ends the chain, and such a directory is not
        // counted.
        const auto count = in.U16(at, le);
        if (!count || *count == 0) {
            break;
        }
        const int64_t entriesAt = at + 2;
        const int64_t entriesEnd = entriesAt + 12 * static_cast<int64_t>(*count);
        if (directoryCount == n) {
            // Entries that the stream does not hold in full are left out.
            const int64_t held = std::clamp<int64_t>((size - entriesAt) / 12, 0, *count);
            dir.Entries.resize(held);
            for (int64_t i = 0; i < held; ++i) {
                const int64_t e = entriesAt + 12 * i;
                // The dereferences rely on held counting only entries whose 12 bytes end inside
                // the stream.
                dir.Entries[i] = TTIFFEntry{*in.U16(e, le), *in.U16(e + 2, le), *in.U32(e + 4, le),
                                            *in.U32(e + 8, le)};
            }
            // EntryCount mirrors the number of entries kept, which never exceeds the 16-bit count.
            dir.EntryCount = static_cast<uint16_t>(held);
            loaded = true;
        }
        if (entriesEnd >= size) {
            break;  // no room for the link to a next directory: this one is not counted
        }
        int64_t next = in.U32(entriesEnd, le).value_or(0);
        // Links count from the header like the first offset; a link into the header, past the
        // stream or to a visited directory ends the walk after this directory is counted.
        if (next < 8 || dir.Base + next >= size || visited.count(next) != 0) {
            next = 0;
        }
        ++directoryCount;
        offset = next;
    }
    return loaded;
}

// Linear search in file order returning the first match; -1 when the tag is absent.
int FindTiffTag(uint16_t tag, const TTIFFDirectory& dir) {
    for (size_t i = 0; i < dir.Entries.size(); ++i) {
        if (dir.Entries[i].Tag == tag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A BYTE entry keeps its value in the field's first file byte: the low byte when little-endian,
// the high byte when big-endian. Every other type goes to TiffEntryInteger.
int32_t ReadTiffInteger(const TTIFFDirectory& dir, uint16_t tag, int32_t defaultValue) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        return defaultValue;
    }
    if (e->Type == kTiffByte) {
        return static_cast<int32_t>(dir.LittleEndian ? e->Value & 0xFF : e->Value >> 24);
    }
    return TiffEntryInteger(dir, *e);
}

// A SHORT loaded big-endian sits in the high 16 bits; every other type returns the whole field
// taken as signed.
int32_t TiffEntryInteger(const TTIFFDirectory& dir, const TTIFFEntry& entry) {
    if (entry.Type == kTiffShort) {
        return static_cast<int32_t>(dir.LittleEndian ? entry.Value & 0xFFFF : entry.Value >> 16);
    }
    return static_cast<int32_t>(entry.Value);
}

// n must lie in 0..Count-1; outside that range, or for an item the stream does not hold, the
// default is returned.
int32_t ReadTiffIntegerItem(const TTIFFDirectory& dir, uint16_t tag, int n, int32_t defaultValue) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e || n < 0 || static_cast<uint32_t>(n) >= e->Count) {
        return defaultValue;
    }
    return EntryItem(dir, *e, n).value_or(defaultValue);
}

int32_t TiffEntryIntegerItem(const TTIFFDirectory& dir, const TTIFFEntry& entry, int n) {
    return EntryItem(dir, entry, n).value_or(0);
}

int ReadTiffIntegerArray(const TTIFFDirectory& dir, uint16_t tag, std::vector<int32_t>& out) {
    out.clear();
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        return 0;
    }
    // The values must lie in the stream before anything is allocated for them.
    const uint64_t bytes = static_cast<uint64_t>(TiffTypeSize(e->Type)) * e->Count;
    if (e->Count == 0 || (bytes > 4 && !ReaderOf(dir).Contains(AreaOffset(dir, *e), bytes))) {
        return 0;
    }
    out.resize(e->Count);
    // A single value is decoded straight from the field; several go item by item through
    // EntryItem.
    if (e->Count == 1) {
        out[0] = TiffEntryInteger(dir, *e);
    } else {
        for (uint32_t i = 0; i < e->Count; ++i) {
            out[i] = TiffEntryIntegerItem(dir, *e, static_cast<int>(i));
        }
    }
    return static_cast<int>(e->Count);
}

// A RATIONAL takes 8 bytes and never fits the field, so the field is always used as a value-area
// offset.
double ReadTiffRational(const TTIFFDirectory& dir, uint16_t tag, double defaultValue) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        return defaultValue;
    }
    return RationalAt(dir, AreaOffset(dir, *e)).value_or(defaultValue);
}

double ReadTiffRationalItem(const TTIFFDirectory& dir, uint16_t tag, int n, double defaultValue) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e || n < 0 || static_cast<uint32_t>(n) >= e->Count) {
        return defaultValue;
    }
    // Item n lies 8·n bytes into the area; e.g. item 2 starts 16 bytes after the area's start.
    return RationalAt(dir, AreaOffset(dir, *e) + 8 * static_cast<int64_t>(n))
        .value_or(defaultValue);
}

// Count is taken as a byte count whatever the type; up to four bytes come from the field in file
// order.
std::optional<std::vector<uint8_t>> ReadTiffBlob(const TTIFFDirectory& dir, uint16_t tag) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        return std::nullopt;
    }
    if (e->Count <= 4) {
        const std::string field = FieldBytes(dir, *e);
        return std::vector<uint8_t>(field.begin(), field.begin() + e->Count);
    }
    const auto bytes = ReaderOf(dir).Slice(AreaOffset(dir, *e), e->Count);
    if (!bytes) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

void ReadTiffString(const TTIFFDirectory& dir, uint16_t tag, bool cutAtZero, std::string& out) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        out.clear();
        return;
    }
    // Strings of up to 4 bytes are held in the field, so the in-entry reader handles them,
    // including its rules for a zero count.
    if (e->Count < 5) {
        ReadTiffInEntryString(dir, tag, out);
        return;
    }
    // A string this long leaves out as it was.
    if (e->Count >= kTiffMaxStringBytes) {
        return;
    }
    const auto bytes = ReaderOf(dir).Slice(AreaOffset(dir, *e), e->Count);
    if (!bytes) {
        out.clear();  // a string the stream does not hold counts as absent
        return;
    }
    out.assign(bytes->begin(), bytes->end());
    if (cutAtZero) {
        // find gives npos when there is no zero byte, and min then keeps the whole text; e.g.
        // "ab\0cd" becomes "ab".
        out.resize(std::min(out.size(), out.find('\0')));
    }
}

// Keeps every byte, terminating zeros included; e.g. Count 4 holding "ab" and two zeros yields
// four characters. A zero count or a too-long count leaves out unchanged.
void ReadTiffInEntryString(const TTIFFDirectory& dir, uint16_t tag, std::string& out) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        out.clear();
        return;
    }
    if (e->Count < 1 || e->Count >= kTiffMaxStringBytes) {
        return;
    }
    if (e->Count <= 4) {
        // With Count below 4, only the first Count file bytes of the field are data.
        out = FieldBytes(dir, *e).substr(0, e->Count);
        return;
    }
    // A longer value lies in a value area; the writer puts it there.
    const auto bytes = ReaderOf(dir).Slice(AreaOffset(dir, *e), e->Count);
    if (bytes) {
        out.assign(bytes->begin(), bytes->end());
    } else {
        out.clear();
    }
}

void ReadTiffWideString(const TTIFFDirectory& dir, uint16_t tag, std::u16string& out) {
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e) {
        out.clear();
        return;
    }
    if (e->Count <= 4) {
        // The first two bytes of the field, little-endian like the longer form; for a
        // big-endian directory the loaded number's low half would be the field's last bytes.
        const std::string field = FieldBytes(dir, *e);
        out.assign(1, static_cast<char16_t>(static_cast<uint8_t>(field[0]) |
                                            static_cast<uint8_t>(field[1]) << 8));
        return;
    }
    if (e->Count >= kTiffMaxStringBytes) {
        return;
    }
    // The last two bytes are the terminating zero unit; e.g. Count 12 reads 5 units from 10 bytes,
    // and an odd count also drops its last byte (Count 11 gives 4 units).
    const uint64_t units = (e->Count - 2) / 2;
    const auto bytes = ReaderOf(dir).Slice(AreaOffset(dir, *e), 2 * units);
    if (!bytes) {
        out.clear();
        return;
    }
    out = Utf16FromLeBytes({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

// The handler is cleared first, so an absent, empty or unreadable note leaves it empty.
void ReadTiffMakerNote(const TTIFFDirectory& dir, uint16_t tag, TTagsHandler& handler) {
    handler.Clear();
    const TTIFFEntry* e = FindEntry(dir, tag);
    if (!e || e->Count == 0) {
        return;
    }
    const ByteSpanReader in = ReaderOf(dir);
    const int64_t at = AreaOffset(dir, *e);
    // A value area starting at or past the end of the stream is refused before slicing.
    if (at >= static_cast<int64_t>(in.Size())) {
        return;
    }
    // A note the stream does not hold in full is dropped.
    const auto note = in.Slice(at, e->Count);
    if (!note) {
        return;
    }
    // Data offsets inside the note count from the TIFF header, so its position is given
    // relative to the header as well.
    handler.ReadMakerNote(*note, static_cast<int64_t>(e->Value), dir.LittleEndian != 0);
}

}  // namespace kn
