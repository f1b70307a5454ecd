#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kn {

// One zlib compression stream with the notebook format's settings: level 9, 32 KB window
// (window bits 15), memory level 8, default strategy. Its output therefore starts 0x78 0xDA.
class Deflater {
public:
    // Receives each piece of compressed output as soon as zlib produces it.
    using Sink = std::function<void(const unsigned char* data, size_t size)>;

    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses size bytes; with finish set the stream is ended after them (its Adler-32 value
    // included). The next call after a finished stream starts a new stream.
    void Compress(const void* data, size_t size, bool finish, const Sink& sink);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One zlib decompression stream (window bits 15, zlib header and Adler-32 check required).
class Inflater {
public:
    enum class Status {
        NeedInput,   // every input byte was taken and the stream goes on
        OutputFull,  // the output space is used up; call again with more space
        StreamEnd,   // the stream ended, its check value included
        Damaged,     // the data is not a valid zlib stream
    };
    struct Result {
        Status status;
        size_t consumed;  // input bytes taken; the rest belongs to whatever follows the stream
        size_t produced;  // output bytes written
    };

    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    Result Inflate(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize);
    // zlib's own words for the last damage found.
    std::string LastProblem() const;
    // Prepares for a new stream.
    void Reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kn
