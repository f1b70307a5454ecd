#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "metadata/MemoryStream.h"

namespace kn {

// How a maker's note lays out its directory, chosen by the bytes the note starts with.
struct TMakerNoteDeviceInfo {
    // The bytes that start the note (may hold zero bytes).
    std::string Signature;
    // 0: data offsets count from the enclosing TIFF header; 1: from the note's own TIFF header
    // (HeaderKind 1) or from the note's first byte (HeaderKind 2).
    uint8_t OffsetBase = 0;
    // 0: the tag count follows the signature; 1: an 8-byte TIFF header follows the signature;
    // 2: a 32-bit little-endian offset of the directory (from the note's first byte) follows it.
    uint8_t HeaderKind = 0;
    // The note's own TIFF header as read (HeaderKind 1).
    std::array<uint8_t, 8> TiffHeader{};
    // 0: the enclosing byte order; 1: the order of TiffHeader; 2: little-endian; 3: big-endian.
    uint8_t ByteOrderKind = 0;
    // 1 when the normalised entries and data blocks hold the numbers of a big-endian note, so
    // that writing the note in another order can turn them.
    uint8_t ValuesBigEndian = 0;

    bool operator==(const TMakerNoteDeviceInfo&) const = default;
};

// The known devices, in the order they are tried.
std::span<const TMakerNoteDeviceInfo> MakerNoteDeviceTable();

// One directory entry of the normalised form, numbers in host order.
struct TMakerNoteEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
};

// Holds one EXIF maker note (tag 37500) through load and save without interpreting its tags:
// the bytes as read, the device description picked by the note's signature, and the note's
// directory normalised into a little-endian stream of its own with every data block the
// directory points to copied behind the entries. The note is written out again from that form.
class TTagsHandler {
public:
    TTagsHandler() = default;

    void Clear();

    // Reads a note of `length` bytes at the stream's position; `littleEndian` is the byte order
    // of the enclosing TIFF structure, which starts at stream position 0. Ends holding the note
    // or cleared.
    void ReadMakerNote(TMemoryStream& stream, int64_t length, bool littleEndian);
    // The same for the note's bytes in hand; `notePosition` is where the note lies in the
    // enclosing TIFF structure (offsets of OffsetBase 0 count from that structure's header).
    void ReadMakerNote(std::span<const uint8_t> note, int64_t notePosition, bool littleEndian);

    // Writes the note at the stream's position and returns its length, or 0 when the note
    // would exceed 65000 bytes (then nothing is written and the position stays).
    int WriteMakerNote(TMemoryStream& stream);

    void CopyTagsFrom(const TTagsHandler& source);
    void DetectDevice();
    void SetRawData(std::vector<uint8_t> buffer);
    void LoadEntryTable();

    const std::vector<uint8_t>& RawData() const { return raw_; }
    int64_t RawLength() const { return static_cast<int64_t>(raw_.size()); }
    const TMakerNoteDeviceInfo& DeviceInfo() const { return device_; }
    // The normalised directory stream.
    const TMemoryStream& Directory() const { return directory_; }
    const std::vector<TMakerNoteEntry>& Entries() const { return entries_; }
    uint16_t EntryCount() const { return static_cast<uint16_t>(entries_.size()); }

private:
    bool Normalise(int64_t notePosition, bool enclosingLittleEndian);

    std::vector<uint8_t> raw_;
    TMakerNoteDeviceInfo device_;
    TMemoryStream directory_;
    std::vector<TMakerNoteEntry> entries_;
};

}  // namespace kn
