#include "metadata/MakerNote.h"

#include <algorithm>
#include <cstring>

#include "metadata/ByteSpanReader.h"
#include "metadata/TiffTypes.h"

namespace kn {

namespace {

constexpr unsigned kMaxEntries = 256;
constexpr int64_t kMaxWrittenLength = 65000;

// Turns the numbers of a value between byte orders, `elementSize` bytes each.
void SwapElements(uint8_t* bytes, uint64_t length, int elementSize) {
    if (elementSize < 2) {
        return;
    }
    for (uint64_t i = 0; i + elementSize <= length; i += elementSize) {
        std::reverse(bytes + i, bytes + i + elementSize);
    }
}

void PutU32(uint8_t* out, uint32_t value, bool littleEndian) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (littleEndian ? 8 * i : 8 * (3 - i)));
    }
}

TMakerNoteEntry ReadNormalisedEntry(const ByteSpanReader& in, int64_t at) {
    TMakerNoteEntry e;
    e.Tag = in.U16(at, true).value_or(0);
    e.Type = in.U16(at + 2, true).value_or(0);
    e.Count = in.U32(at + 4, true).value_or(0);
    e.Value = in.U32(at + 8, true).value_or(0);
    return e;
}

uint64_t DataSize(const TMakerNoteEntry& e) {
    return static_cast<uint64_t>(TiffTypeSize(e.Type)) * e.Count;
}

}  // namespace

void TTagsHandler::Clear() {
    raw_.clear();
    entries_.clear();
    device_ = TMakerNoteDeviceInfo{};
    directory_.Clear();
}

void TTagsHandler::SetRawData(std::vector<uint8_t> buffer) {
    raw_ = std::move(buffer);
}

void TTagsHandler::DetectDevice() {
    device_ = TMakerNoteDeviceInfo{};
    for (const TMakerNoteDeviceInfo& row : MakerNoteDeviceTable()) {
        // The comparison is cut to the note's length: a 2-byte note "SO" is a SONY note.
        const size_t m = std::min(raw_.size(), row.Signature.size());
        if (m == 0 || std::memcmp(raw_.data(), row.Signature.data(), m) == 0) {
            device_ = row;
            return;
        }
    }
}

void TTagsHandler::ReadMakerNote(TMemoryStream& stream, int64_t length, bool littleEndian) {
    Clear();
    const int64_t notePosition = static_cast<int64_t>(stream.Position());
    ByteSpanReader in(stream.Bytes());
    const auto note = in.Slice(notePosition, length < 0 ? 0 : static_cast<uint64_t>(length));
    if (length < 0 || !note) {
        // A note that the stream does not hold in full is not read at all.
        stream.Seek(stream.Size());
        return;
    }
    stream.Seek(notePosition + length);
    ReadMakerNote(*note, notePosition, littleEndian);
}

void TTagsHandler::ReadMakerNote(std::span<const uint8_t> note, int64_t notePosition,
                                 bool littleEndian) {
    Clear();
    SetRawData(std::vector<uint8_t>(note.begin(), note.end()));
    if (!Normalise(notePosition, littleEndian)) {
        Clear();
        return;
    }
    LoadEntryTable();
}

bool TTagsHandler::Normalise(int64_t notePosition, bool enclosingLittleEndian) {
    const int64_t length = RawLength();
    if (length < 2) {
        return false;
    }
    DetectDevice();
    const ByteSpanReader in(raw_);
    int64_t p = static_cast<int64_t>(device_.Signature.size());
    int64_t headerAt = 0;
    if (device_.HeaderKind == 1) {
        const auto header = in.Slice(p, 8);
        if (!header) {
            return false;
        }
        std::copy(header->begin(), header->end(), device_.TiffHeader.begin());
        headerAt = p;
        p += 8;
    } else if (device_.HeaderKind == 2) {
        const auto offset = in.U32(p, true);
        if (!offset) {
            return false;
        }
        p = p + static_cast<int64_t>(*offset) - 8;
    }

    bool le = enclosingLittleEndian;
    switch (device_.ByteOrderKind) {
        case 1:
            le = device_.TiffHeader[0] == 'I' && device_.TiffHeader[1] == 'I';
            break;
        case 2:
            le = true;
            break;
        case 3:
            le = false;
            break;
        default:
            break;
    }
    device_.ValuesBigEndian = le ? 0 : 1;

    const auto count = in.U16(p, le);
    if (!count) {
        return false;
    }
    p += 2;
    if (*count > kMaxEntries || 12 * static_cast<int64_t>(*count) > length) {
        return false;
    }
    // A directory that starts late may run past the note's end: only the entries the note
    // holds in full are kept.
    const int64_t fit = std::max<int64_t>(0, (length - p) / 12);
    const uint16_t n = static_cast<uint16_t>(std::min<int64_t>(*count, fit));

    directory_.Clear();
    directory_.WriteU16(n, true);
    int64_t entryPos = 2;
    int64_t dataPos = 2 + 12 * static_cast<int64_t>(n);
    // Every block a sound note points to is a distinct part of it, so the blocks together never
    // exceed the note; a directory pointing many entries at one large block would otherwise make
    // the normalised form hundreds of times the note's size.
    uint64_t copied = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t at = p + 12 * i;
        TMakerNoteEntry e;
        e.Tag = *in.U16(at, le);
        e.Type = *in.U16(at + 2, le);
        e.Count = *in.U32(at + 4, le);
        e.Value = *in.U32(at + 8, le);
        const uint64_t size = DataSize(e);
        if (size > 4) {
            const int64_t r = device_.OffsetBase == 0 ? static_cast<int64_t>(e.Value) - notePosition
                                                      : static_cast<int64_t>(e.Value) + headerAt;
            const auto block = in.Slice(r, size);
            if (!block || copied + size > static_cast<uint64_t>(length)) {
                e.Count = 0;
                e.Value = 0;
            } else {
                directory_.Seek(dataPos);
                directory_.Write(*block);
                e.Value = static_cast<uint32_t>(dataPos);
                dataPos += static_cast<int64_t>(size);
                copied += size;
            }
        }
        directory_.Seek(entryPos);
        directory_.WriteU16(e.Tag, true);
        directory_.WriteU16(e.Type, true);
        directory_.WriteU32(e.Count, true);
        directory_.WriteU32(e.Value, true);
        entryPos += 12;
    }
    directory_.Seek(0);
    return true;
}

void TTagsHandler::LoadEntryTable() {
    if (directory_.Size() == 0) {
        return;
    }
    const ByteSpanReader in(directory_.Bytes());
    const uint16_t n = in.U16(0, true).value_or(0);
    entries_.clear();
    entries_.reserve(n);
    for (int64_t i = 0; i < n && in.Contains(2 + 12 * i, 12); ++i) {
        entries_.push_back(ReadNormalisedEntry(in, 2 + 12 * i));
    }
}

void TTagsHandler::CopyTagsFrom(const TTagsHandler& source) {
    if (&source == this) {
        return;
    }
    Clear();
    directory_ = TMemoryStream(source.directory_.Vector());
    LoadEntryTable();
    raw_ = source.raw_;
    device_ = source.device_;
}

int TTagsHandler::WriteMakerNote(TMemoryStream& stream) {
    const ByteSpanReader dir(directory_.Bytes());
    const auto count = dir.U16(0, true);
    if (!count) {
        return 0;
    }
    const uint16_t n = *count;
    const bool outLE = device_.HeaderKind == 1
                           ? device_.TiffHeader[0] == 'I' && device_.TiffHeader[1] == 'I'
                           : device_.ByteOrderKind != 3;
    const bool valuesLE = device_.ValuesBigEndian == 0;
    const int64_t sigLen = static_cast<int64_t>(device_.Signature.size());
    const int64_t headerLen = device_.HeaderKind == 1 ? 8 : device_.HeaderKind == 2 ? 4 : 0;
    // Offsets of OffsetBase 1 count from the note's TIFF header (kind 1) or its first byte.
    const int64_t offsetOrigin = device_.HeaderKind == 1 ? sigLen : 0;

    const int64_t s0 = static_cast<int64_t>(stream.Position());
    const int64_t entryStart = s0 + sigLen + headerLen + 2;
    const int64_t dataStart = entryStart + 12 * static_cast<int64_t>(n) + 4;

    // Lay the note out first, so that a note too long to write leaves the stream untouched.
    int64_t end = dataStart;
    for (int64_t i = 0; i < n; ++i) {
        const uint64_t size = DataSize(ReadNormalisedEntry(dir, 2 + 12 * i));
        if (size > 4) {
            end += static_cast<int64_t>(size);
            end += end & 1;
        }
        if (end - s0 > kMaxWrittenLength) {
            return 0;
        }
    }

    stream.Write(device_.Signature.data(), device_.Signature.size());
    if (device_.HeaderKind == 1) {
        PutU32(device_.TiffHeader.data() + 4, 8, outLE);
        stream.Write(device_.TiffHeader.data(), 8);
    } else if (device_.HeaderKind == 2) {
        // The directory follows this offset field; the offset counts from the note's first
        // byte less the 8 bytes the reader adds back.
        stream.WriteU32(12, true);
    }
    stream.WriteU16(n, outLE);

    int64_t entryPos = entryStart;
    int64_t dataPos = dataStart;
    for (int64_t i = 0; i < n; ++i) {
        const TMakerNoteEntry e = ReadNormalisedEntry(dir, 2 + 12 * i);
        const uint64_t size = DataSize(e);
        const int elementSize = TiffTypeElementSize(e.Type);
        uint8_t field[4];
        if (size > 4) {
            const int64_t value = device_.OffsetBase == 0 ? dataPos : dataPos - s0 - offsetOrigin;
            PutU32(field, static_cast<uint32_t>(value), outLE);
            std::vector<uint8_t> block(size, 0);
            if (const auto held = dir.Slice(e.Value, size)) {
                std::copy(held->begin(), held->end(), block.begin());
                if (valuesLE != outLE) {
                    SwapElements(block.data(), size, elementSize);
                }
            }
            stream.Seek(dataPos);
            stream.Write(block.data(), size);
            dataPos += static_cast<int64_t>(size);
            if (dataPos & 1) {
                stream.WriteByte(0);
                ++dataPos;
            }
        } else {
            // The value field as it lay in the note, turned element by element when the note
            // is written in the other byte order.
            PutU32(field, e.Value, valuesLE);
            if (valuesLE != outLE) {
                SwapElements(field, 4, elementSize);
            }
        }
        stream.Seek(entryPos);
        stream.WriteU16(e.Tag, outLE);
        stream.WriteU16(e.Type, outLE);
        stream.WriteU32(e.Count, outLE);
        stream.Write(field, 4);
        entryPos += 12;
    }
    stream.Seek(entryPos);
    stream.WriteU32(0, true);
    stream.Seek(dataPos);
    return static_cast<int>(dataPos - s0);
}

}  // namespace kn
