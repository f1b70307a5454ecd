#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/MemoryStream.h"

namespace kn {

class TTagsHandler;

// One 12-byte directory entry. Tag, type and count are in host order; the value field was taken
// as one 32-bit number in the directory's byte order, so a SHORT held in a big-endian entry
// sits in the high half (the accessors undo this).
struct TTIFFEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
};

// One loaded directory of a TIFF structure. The user sets the byte order, the stream and the
// base (the stream position of the TIFF header, which every offset counts from) before loading.
struct TTIFFDirectory {
    uint8_t LittleEndian = 1;
    const TMemoryStream* Stream = nullptr;  // not owned
    std::vector<TTIFFEntry> Entries;        // in file order; empty when nothing is loaded
    uint16_t EntryCount = 0;
    int64_t Base = 0;
};

// Strings of this many bytes or more are never read.
inline constexpr uint32_t kTiffMaxStringBytes = 1u << 20;

// Walks the directory chain that starts at `firstOffset` and loads directory `n` (from 0).
// `directoryCount` receives the number of directories in the chain. The walk stops on an empty
// directory, at the end of the stream, on an offset below 8 or past the stream, and on an offset
// seen before.
bool LoadTiffDirectory(int n, int64_t firstOffset, TTIFFDirectory& dir, int& directoryCount);

int FindTiffTag(uint16_t tag, const TTIFFDirectory& dir);

int32_t ReadTiffInteger(const TTIFFDirectory& dir, uint16_t tag, int32_t defaultValue);
int32_t TiffEntryInteger(const TTIFFDirectory& dir, const TTIFFEntry& entry);
int32_t ReadTiffIntegerItem(const TTIFFDirectory& dir, uint16_t tag, int n, int32_t defaultValue);
// Value n of a SHORT or LONG entry; 0 for other types and for values the stream does not hold.
int32_t TiffEntryIntegerItem(const TTIFFDirectory& dir, const TTIFFEntry& entry, int n);
// Every value of a tag as 32-bit integers; returns their count (0 when absent or unreadable).
int ReadTiffIntegerArray(const TTIFFDirectory& dir, uint16_t tag, std::vector<int32_t>& out);

// Numerator / denominator, both read as signed 32-bit numbers; a zero denominator counts as 1.
double ReadTiffRational(const TTIFFDirectory& dir, uint16_t tag, double defaultValue);
double ReadTiffRationalItem(const TTIFFDirectory& dir, uint16_t tag, int n, double defaultValue);

// A copy of the value's bytes in file order; nullopt when absent or not held by the stream.
std::optional<std::vector<uint8_t>> ReadTiffBlob(const TTIFFDirectory& dir, uint16_t tag);

void ReadTiffString(const TTIFFDirectory& dir, uint16_t tag, bool cutAtZero, std::string& out);
void ReadTiffInEntryString(const TTIFFDirectory& dir, uint16_t tag, std::string& out);
// UTF-16 text stored as little-endian bytes, whatever the directory's byte order.
void ReadTiffWideString(const TTIFFDirectory& dir, uint16_t tag, std::u16string& out);
void ReadTiffMakerNote(const TTIFFDirectory& dir, uint16_t tag, TTagsHandler& handler);

}  // namespace kn
