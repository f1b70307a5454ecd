#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace kn {

// zlib streams of whole buffers made and read by libdeflate, which is more than twice as fast
// as zlib at level 9 on photo data and reads about twice as fast, but only takes a buffer at
// once: no stream is cut into pieces or fed bit by bit. Each object serves one thread at a time.

// Compresses a whole buffer at level 9 into one zlib stream: the header 0x78 0xDA, the deflate
// data, the Adler-32 of the input; any zlib reader decodes it.
class WholeDeflater {
public:
    WholeDeflater();
    ~WholeDeflater();
    WholeDeflater(const WholeDeflater&) = delete;
    WholeDeflater& operator=(const WholeDeflater&) = delete;

    // The most bytes the stream of `size` input bytes can take.
    static size_t Bound(size_t size);
    // Writes the stream of in into out, which holds Bound(inSize) bytes; returns its length.
    size_t Compress(const unsigned char* in, size_t inSize, unsigned char* out,
                    size_t outSize) const;

private:
    struct Compressor;
    std::unique_ptr<Compressor> compressor_;
};

// Entries up to this size are inflated whole, into one buffer, by WholeInflater; larger ones are
// streamed through zlib. Below every bomb floor, so that no whole entry needs the bomb check of
// one entry.
inline constexpr int64_t kWholeInflateLimit = int64_t{32} << 20;

// The compressed bytes read ahead for an entry of `size` bytes inflated whole: its size and a
// margin that every stream a deflate compressor writes stays within (stored blocks add 5 bytes
// per 64 KB). A stream longer than that is a valid oddity (empty blocks, say); it is streamed
// instead.
inline size_t WholeInputBudget(int64_t size) {
    return static_cast<size_t>(size + size / 256 + 4096);
}

// Decodes one zlib stream (window up to 32 KB, no preset dictionary) into a buffer of the exact
// size it must decode to.
class WholeInflater {
public:
    WholeInflater();
    ~WholeInflater();
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;

    // The input bytes of the stream when it begins in `in`, ends within its inSize bytes, has a
    // right Adler-32 and decodes to exactly outSize bytes (written to out); nothing otherwise,
    // with no word on why: a caller that must say what is wrong reads the stream again with
    // zlib.
    std::optional<size_t> Inflate(const unsigned char* in, size_t inSize, unsigned char* out,
                                  size_t outSize) const;

private:
    struct Decompressor;
    std::unique_ptr<Decompressor> decompressor_;
};

// An entry inflated whole into a buffer of its declared size, the buffer kept for the entries
// after it (it only grows, to the largest entry taken, at most kWholeInflateLimit bytes).
class WholeEntryInflater {
public:
    // Inflates the stream beginning in `in` (available bytes read ahead) that must decode to
    // exactly `size` bytes, at most kWholeInflateLimit, into Data(); returns the input bytes it
    // took, or nothing when the stream is not taken whole (see WholeInflater::Inflate).
    std::optional<size_t> Inflate(const unsigned char* in, size_t available, size_t size);
    // The bytes of the last entry inflated.
    const unsigned char* Data() const { return buffer_.get(); }

private:
    WholeInflater inflater_;
    std::unique_ptr<unsigned char[]> buffer_;
    size_t capacity_ = 0;
};

}  // namespace kn
