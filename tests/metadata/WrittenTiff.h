/*
 * Wraps a byte span in a memory stream, checks the little-endian header (0x4949 and 42), and loads
 * the directories it points to through LoadTiffDirectory. The first directory, and the one given
 * index 1, are loaded from the header's offset. The exif and gps directories are loaded only when
 * the first directory holds entries tagged 34665 and 34853, from those entries' values. Entry,
 * Tags and Area let tests look into what was loaded.
 */
#pragma once

// Reads back what the TIFF writer wrote, for the writer's tests: the directories of a
// little-endian structure at the start of a stream, through the engine's own directory reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "metadata/ByteSpanReader.h"
#include "metadata/MemoryStream.h"
#include "metadata/TiffDirectory.h"

namespace kn::test {

struct WrittenTiff {
    TMemoryStream stream;
    TTIFFDirectory ifd0;
    TTIFFDirectory exif;
    TTIFFDirectory gps;
    TTIFFDirectory ifd1;
    uint32_t ifd0Offset = 0;
    uint32_t ifd0Next = 0;
    // The count LoadTiffDirectory reports when ifd0 is loaded; the other loads leave it untouched.
    int directoryCount = 0;

    explicit WrittenTiff(std::span<const uint8_t> tiff) : stream(tiff) {
        const ByteSpanReader in(stream.Bytes());
        EXPECT_EQ(in.U16(0, true), 0x4949);
        EXPECT_EQ(in.U16(2, true), 42);
        ifd0Offset = in.U32(4, true).value_or(0);
        Load(ifd0, 0, ifd0Offset);
        Load(ifd1, 1, ifd0Offset);
        const uint16_t count = in.U16(ifd0Offset, true).value_or(0);
        // The next-directory offset follows the 2-byte entry count and 12 bytes per entry: a count
        // of 5 at offset 8 puts it at 8 + 2 + 60 = 70. 0xFFFFFFFF marks a read past the end, kept
        // apart from 0.
        ifd0Next = in.U32(ifd0Offset + 2 + 12 * count, true).value_or(0xFFFFFFFF);
        if (const auto e = Entry(ifd0, 34665)) {
            Load(exif, 0, e->Value);
        }
        if (const auto e = Entry(ifd0, 34853)) {
            Load(gps, 0, e->Value);
        }
    }

    void Load(TTIFFDirectory& dir, int n, uint32_t offset) {
        dir.LittleEndian = 1;
        dir.Stream = &stream;
        dir.Base = 0;
        int count = 0;
        LoadTiffDirectory(n, offset, dir, count);
        // exif and gps are also loaded with index 0, so the address check keeps their counts out
        // of directoryCount.
        if (n == 0 && &dir == &ifd0) {
            directoryCount = count;
        }
    }

    static std::optional<TTIFFEntry> Entry(const TTIFFDirectory& dir, uint16_t tag) {
        const int i = FindTiffTag(tag, dir);
        if (i < 0) {
            return std::nullopt;
        }
        return dir.Entries[static_cast<size_t>(i)];
    }

    static std::vector<uint16_t> Tags(const TTIFFDirectory& dir) {
        std::vector<uint16_t> tags;
        for (const TTIFFEntry& e : dir.Entries) {
            tags.push_back(e.Tag);
        }
        return tags;
    }

    // The bytes an entry's value area holds (count x the type's size).
    std::vector<uint8_t> Area(const TTIFFEntry& e, size_t size) const {
        const auto bytes = ByteSpanReader(stream.Bytes()).Slice(e.Value, size);
        // A value area that reaches outside the stream gives an empty vector.
        return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
    }
};

}  // namespace kn::test
