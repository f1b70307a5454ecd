#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kn::test {

// zlib's one-call compression at level 9 (window bits 15, memory level 8, default strategy):
// an independent maker of the streams a pack holds.
std::string ZlibCompress(std::string_view data);
std::string ZlibCompressLevel(std::string_view data, int level);

// What every stream a pack holds must be, whichever compressor made it: one zlib stream with
// the header 0x78 0xDA (level 9) and the Adler-32 of `contents` as its last four bytes, which
// zlib alone decodes to exactly `contents`, ending exactly where `stream` ends.
::testing::AssertionResult IsZlibStreamOf(std::string_view stream, std::string_view contents);

// A zlib stream of `contents` made as a compressor of pieces makes it: deflate at `level`, the
// stream flushed with `flush` (Z_SYNC_FLUSH or Z_FULL_FLUSH) after every `piece` bytes, and
// `emptyFlushes` further empty stored blocks, as more flushes write them, after each piece.
std::string ZlibInPieces(std::string_view contents, size_t piece, int flush, int level = 9,
                         int emptyFlushes = 0);

// Bytes that deflate cannot shrink, like the data of a JPEG file.
std::string Noise(size_t size, uint64_t seed);

// A zlib stream of `prefix` followed by `count` copies of `byte`, made quickly (level 1) for
// large hostile entries. With finish false the stream stops there, without its end: a reader
// must stop before it.
std::string ZlibFlood(char byte, size_t count, bool finish = true, std::string_view prefix = {});

// Builds pack bytes field by field, hostile ones included.
class PackBytes {
public:
    PackBytes& Int32(int32_t value);
    PackBytes& Raw(std::string_view bytes);
    // A whole well-formed entry: name length, name, size, stream of the contents.
    PackBytes& Entry(std::string_view storedName, std::string_view contents);
    // An entry with the given size field in front of the given stream.
    PackBytes& EntryWithStream(std::string_view storedName, int32_t size, std::string_view stream);
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The entries of well-formed pack bytes in their order, as stored name and contents, read with
// zlib alone. Throws std::runtime_error for bytes that are not such a pack.
std::vector<std::pair<std::string, std::string>> PackEntries(std::string_view pack);

// The same with each entry's zlib stream as it is stored.
struct PackedEntry {
    std::string name;
    std::string contents;
    std::string stream;
};
std::vector<PackedEntry> PackedEntries(std::string_view pack);

// The names in a folder, "." and ".." left out.
std::set<std::string> FolderNames(const std::string& folder);

}  // namespace kn::test
