/*
 * Test helpers for pack bytes. They compress with zlib at a chosen level, in flushed pieces, or as
 * long runs of one byte. They check that a string is exactly one zlib stream of given contents,
 * and produce seeded noise. `PackBytes` appends little-endian 32-bit numbers, names and zlib
 * streams. `PackedEntries` reads that layout back from a leading entry count: per entry a name
 * length, the name, the uncompressed size and a zlib stream. No stream length is stored, so the
 * parser finds where each stream ends by inflating it. `FolderNames` lists a folder for tests that
 * inspect what was written.
 */
#include "tests/notebook/PackBytes.h"

#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace kn::test {

std::string ZlibCompress(std::string_view data) {
    // Level 9 is zlib's best compression.
    return ZlibCompressLevel(data, 9);
}

std::string ZlibCompressLevel(std::string_view data, int level) {
    // `compressBound` is the most `compress2` can write; `compress2` then replaces `size` with the
    // real length, which trims the result.
    uLongf size = compressBound(data.size());
    std::vector<Bytef> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
                  level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

::testing::AssertionResult IsZlibStreamOf(std::string_view stream, std::string_view contents) {
    // At least 6 bytes are needed: the 2-byte header and the 4-byte trailer.
    if (stream.size() < 6 || stream.substr(0, 2) != "\x78\xDA") {
        return ::testing::AssertionFailure() << "no zlib header 0x78 0xDA";
    }
    // `adler32(0, nullptr, 0)` gives the checksum's starting value.
    const uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(contents.data()),
                static_cast<uInt>(contents.size()));
    const std::string_view trailer = stream.substr(stream.size() - 4);
    // The trailer is big-endian: for i = 0 the first byte is compared with bits 24 to 31 of the
    // checksum.
    for (int i = 0; i < 4; ++i) {
        if (static_cast<unsigned char>(trailer[static_cast<size_t>(i)]) !=
            ((adler >> (24 - 8 * i)) & 0xFF)) {
            return ::testing::AssertionFailure() << "the last four bytes are not the Adler-32";
        }
    }
    // One byte of room more than the contents: a stream that decodes to more is caught.
    std::string plain(contents.size() + 1, '\0');
    uLongf plainSize = plain.size();
    // On input `used` is the stream's length; `uncompress2` replaces it with the number of bytes
    // it consumed, so a smaller value means data follow the stream's end.
    uLong used = stream.size();
    const int status = uncompress2(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                                   reinterpret_cast<const Bytef*>(stream.data()), &used);
    // A stream that decodes to more than `contents.size() + 1` bytes fails here with a buffer
    // error.
    if (status != Z_OK) {
        return ::testing::AssertionFailure() << "zlib refuses it (" << status << ")";
    }
    if (used != stream.size()) {
        return ::testing::AssertionFailure()
               << "zlib's stream ends after " << used << " of " << stream.size() << " bytes";
    }
    plain.resize(plainSize);
    // A stream that decodes to exactly one byte more than `contents` still fails here, because the
    // resized `plain` is longer than `contents`.
    if (plain != contents) {
        return ::testing::AssertionFailure()
               << "zlib decodes " << plain.size() << " bytes other than the " << contents.size()
               << " given";
    }
    return ::testing::AssertionSuccess();
}

std::string ZlibInPieces(std::string_view contents, size_t piece, int flush, int level,
                         int emptyFlushes) {
    z_stream z{};
    // Window bits 15 and memory level 8 are zlib's defaults, which give a stream with a zlib
    // header and trailer.
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out;
    // The buffer is sized for one piece plus spare room; if it still fills up, `run` simply drains
    // it again.
    std::vector<Bytef> buffer(deflateBound(&z, piece) + 64);
    // Feeds one chunk with the given flush mode and drains the output until deflate leaves room in
    // the buffer, since a full buffer can mean more output is waiting.
    const auto run = [&](const char* data, size_t size, int mode) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            if (deflate(&z, mode) == Z_STREAM_ERROR) {
                throw std::runtime_error("deflate failed");
            }
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    // Each piece is flushed with `flush`. For example, 10 bytes in pieces of 4 are fed as 4, 4 and
    // 2, each followed by `emptyFlushes` empty stored blocks.
    for (size_t at = 0; at < contents.size(); at += piece) {
        const size_t n = std::min(piece, contents.size() - at);
        run(contents.data() + at, n, flush);
        // After a flush the stream ends on a byte boundary, where an empty stored block fits
        // (zlib itself writes no second one for a flush without input).
        for (int i = 0; i < emptyFlushes; ++i) {
            out.append("\x00\x00\x00\xFF\xFF", 5);
        }
    }
    // Finishing with no input writes the last block and the Adler-32 trailer.
    run(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

std::string Noise(size_t size, uint64_t seed) {
    // The same seed and size give the same bytes.
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 8) {
        const uint64_t word = random();
        // Each draw fills 8 bytes, and the last draw fills only what is left. For a size of 10,
        // the second word copies 2 bytes.
        std::memcpy(bytes.data() + i, &word, std::min<size_t>(8, size - i));
    }
    return bytes;
}

std::string ZlibFlood(char byte, size_t count, bool finish, std::string_view prefix) {
    z_stream z{};
    // Level 1 is zlib's fastest compression.
    if (deflateInit(&z, 1) != Z_OK) {
        throw std::runtime_error("deflateInit failed");
    }
    const std::vector<Bytef> piece(1 << 20, static_cast<Bytef>(byte));
    std::string out;
    std::vector<Bytef> buffer(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(prefix.data()));
    z.avail_in = static_cast<uInt>(prefix.size());
    // The prefix is compressed without a flush, so it shares a block with the run that follows.
    while (z.avail_in > 0) {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    }
    // `|| finish` lets a count of zero still enter once and finish the stream.
    while (count > 0 || finish) {
        const size_t take = std::min(count, piece.size());
        count -= take;
        // Only the last piece is flushed. For example, 2.5 MiB goes in as 1 MiB, 1 MiB and 0.5
        // MiB, and only the 0.5 MiB piece carries `Z_FINISH`, or `Z_SYNC_FLUSH` to leave the
        // stream open on a byte boundary.
        const int flush = count > 0 ? Z_NO_FLUSH : (finish ? Z_FINISH : Z_SYNC_FLUSH);
        z.next_in = const_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(take);
        int status;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&z, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (count == 0) {
            // `status` is the result of the last deflate call, which must have ended the stream.
            if (finish && status != Z_STREAM_END) {
                throw std::runtime_error("deflate did not finish");
            }
            break;
        }
    }
    deflateEnd(&z);
    return out;
}

// Writes `stream` as given, with the caller's `size`, so a test can pair any stream with any
// declared size.
PackBytes& PackBytes::EntryWithStream(std::string_view storedName, int32_t size,
                                      std::string_view stream) {
    Int32(static_cast<int32_t>(storedName.size()));
    Raw(storedName);
    Int32(size);
    return Raw(stream);
}

// Little-endian, low byte first: 0x01020304 is written as 04 03 02 01. Negative values keep their
// two's-complement bits.
PackBytes& PackBytes::Int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_ += static_cast<char>((u >> shift) & 0xFF);
    }
    return *this;
}

PackBytes& PackBytes::Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

// The stored size is the uncompressed length; the stream is compressed at level 9.
PackBytes& PackBytes::Entry(std::string_view storedName, std::string_view contents) {
    Int32(static_cast<int32_t>(storedName.size()));
    Raw(storedName);
    Int32(static_cast<int32_t>(contents.size()));
    return Raw(ZlibCompress(contents));
}

namespace {

// Reads four little-endian bytes, starting from the highest one, and moves the view past them.
int32_t TakeInt32(std::string_view& pack) {
    if (pack.size() < 4) {
        throw std::runtime_error("pack ends inside a number");
    }
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) {
        u = u << 8 | static_cast<unsigned char>(pack[static_cast<size_t>(i)]);
    }
    pack.remove_prefix(4);
    return static_cast<int32_t>(u);
}

}  // namespace

// The same entries as `PackedEntries`, without each entry's raw stream bytes.
std::vector<std::pair<std::string, std::string>> PackEntries(std::string_view pack) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (PackedEntry& entry : PackedEntries(pack)) {
        entries.emplace_back(std::move(entry.name), std::move(entry.contents));
    }
    return entries;
}

std::vector<PackedEntry> PackedEntries(std::string_view pack) {
    std::vector<PackedEntry> entries;
    const int32_t count = TakeInt32(pack);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t nameLength = TakeInt32(pack);
        // The name length must fit in what is left of the pack.
        if (nameLength < 0 || static_cast<size_t>(nameLength) > pack.size()) {
            throw std::runtime_error("bad name length");
        }
        std::string name(pack.substr(0, static_cast<size_t>(nameLength)));
        pack.remove_prefix(static_cast<size_t>(nameLength));
        const int32_t size = TakeInt32(pack);
        if (size < 0) {
            throw std::runtime_error("bad size");
        }
        std::string contents(static_cast<size_t>(size), '\0');
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            throw std::runtime_error("inflateInit failed");
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pack.data()));
        z.avail_in = static_cast<uInt>(pack.size());
        z.next_out = reinterpret_cast<Bytef*>(contents.data());
        z.avail_out = static_cast<uInt>(contents.size());
        // The whole input after the name is offered, and inflate stops at the stream's end, so
        // `total_in` is this stream's own length.
        const int status = inflate(&z, Z_FINISH);
        const size_t used = z.total_in;
        // The stream must end and fill exactly `size` bytes. A stream that decodes to fewer bytes
        // leaves room in `contents`, and one that decodes to more does not reach its end.
        const bool whole = status == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!whole) {
            throw std::runtime_error("bad stream of " + name);
        }
        // The third field keeps the stream's raw bytes, so tests can compare how an entry was
        // compressed.
        entries.push_back(
            {std::move(name), std::move(contents), std::string(pack.substr(0, used))});
        // The next entry starts right after the stream. Bytes after the last counted entry are
        // never read.
        pack.remove_prefix(used);
    }
    return entries;
}

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty set, not an error.
    if (!dir) {
        return names;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // Hidden names are kept; only the two dot entries are left out. The set holds the names
        // sorted by byte value.
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(dir);
    return names;
}

}  // namespace kn::test
