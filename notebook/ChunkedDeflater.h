#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "notebook/ZStream.h"
#include "platform/base/Error.h"

namespace kn {

// Size of the pieces a large entry is cut into so that several threads can compress it.
inline constexpr size_t kDeflatePieceSize = 1 << 20;

// Compresses one stream on worker threads, one piece at a time, with the settings of Deflater
// (level 9, window bits 15, memory level 8, default strategy). Each piece is deflated on its own
// with the 32 KB of input before it as its dictionary and ends on a byte boundary (a sync
// flush); the last one ends the deflate data. The pieces are written in order after the header
// 0x78 0xDA, followed by the Adler-32 of all the input: the output is one ordinary zlib stream.
// Only a fixed number of pieces is in flight at once, so memory stays bounded however long the
// stream. The sink is called on the caller's thread only.
class ChunkedDeflater {
public:
    // A piece that could not be compressed; errors of the sink pass through as they are.
    class Failure : public Error {
    public:
        using Error::Error;
    };

    // threads 0 means one per hardware thread; at most 16 are used.
    explicit ChunkedDeflater(Deflater::Sink sink, unsigned threads = 0);
    // Stops the workers and waits for them, also when the stream was left unfinished.
    ~ChunkedDeflater();
    ChunkedDeflater(const ChunkedDeflater&) = delete;
    ChunkedDeflater& operator=(const ChunkedDeflater&) = delete;

    // A buffer to fill with the next piece (one handed back by a finished piece when there is).
    std::vector<unsigned char> TakeBuffer();
    // Hands over the next piece, at most kDeflatePieceSize bytes; last ends the stream, and the
    // call then returns once all of it is written. Waits while the workers are busy. Raises
    // Failure when the compression of a piece failed; the stream is then unusable.
    void Add(std::vector<unsigned char> piece, bool last);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// For tests: when set, each worker calls it with the piece's index before compressing the piece;
// what it throws is reported like a failure of zlib.
using PieceFault = void (*)(size_t index);
void SetPieceFaultForTesting(PieceFault fault);

}  // namespace kn
