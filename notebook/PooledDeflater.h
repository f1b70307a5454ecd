#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "notebook/ZStream.h"
#include "platform/base/Error.h"

namespace kn {

// Size of the pieces a stream is cut into so that several threads can compress it.
inline constexpr size_t kDeflatePieceSize = 1 << 20;

// Compresses the streams of a pack, one after another, on one pool of worker threads with the
// settings of Deflater (level 9, window bits 15, memory level 8, default strategy), so that every
// core stays busy however the bytes are split into streams: the pieces of all streams are queued
// back to back, and the workers never wait for a stream to end before they start on the next.
//
// A stream of more than one piece is compressed piece by piece, each piece with the 32 KB of the
// stream before it as its dictionary and ended on a byte boundary (a sync flush), the last one
// ending the deflate data. A stream of one piece is compressed whole, so its bytes are exactly
// those of zlib's one-call compression; such small streams are batched, several to a worker's
// task. Each stream is written after the bytes given with it (its entry's fields) as one ordinary
// zlib stream: the header 0x78 0xDA, the deflate data, the Adler-32 of all its input. Streams and
// pieces are written in the order they were given.
//
// Only a fixed number of pieces is in flight at once (at most 16, about 2 MB each with their
// output), so memory stays bounded whatever the streams hold. The sink is called on the
// caller's thread only.
class PooledDeflater {
public:
    // A piece that could not be compressed; errors of the sink pass through as they are.
    class Failure : public Error {
    public:
        Failure(const std::string& message, size_t stream) : Error(message), stream_(stream) {}
        // The stream it belongs to, counted from 0 in the order streams were begun.
        size_t Stream() const { return stream_; }

    private:
        size_t stream_;
    };

    // threads 0 means one per hardware thread; at most 16 are used.
    explicit PooledDeflater(Deflater::Sink sink, unsigned threads = 0);
    // Stops the workers and waits for them, also when streams were left unfinished.
    ~PooledDeflater();
    PooledDeflater(const PooledDeflater&) = delete;
    PooledDeflater& operator=(const PooledDeflater&) = delete;

    // Starts the next stream; `head` is written just before its zlib stream. The stream before
    // must have been ended.
    void BeginStream(std::string head);
    // A buffer to fill with the next piece (one handed back by a written piece when there is).
    std::vector<unsigned char> TakeBuffer();
    // Hands over the next piece of the current stream, at most kDeflatePieceSize bytes; last
    // ends the stream. Waits while the workers are busy. Raises Failure when the compression of
    // a piece failed; nothing more can be compressed then.
    void Add(std::vector<unsigned char> piece, bool last);
    // Writes everything handed over; returns once the sink has all of it. Raises as Add.
    void Finish();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// For tests: when set, a worker calls it with the index of each piece (counted from 0 over all
// the streams) before it compresses the piece; what it throws is reported like a failure of
// zlib.
using PieceFault = void (*)(size_t index);
void SetPieceFaultForTesting(PieceFault fault);

}  // namespace kn
