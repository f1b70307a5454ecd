#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "notebook/ZStream.h"
#include "platform/base/Error.h"

namespace kn {

// Size of the pieces a stream is cut into so that several threads can compress it.
inline constexpr size_t kDeflatePieceSize = 1 << 20;
// The largest stream that is handed over whole, in one piece.
inline constexpr size_t kWholeStreamLimit = size_t{32} << 20;

// Compresses the streams of a pack, one after another, on one pool of worker threads at level 9,
// so that every core stays busy however the bytes are split into streams: the streams and the
// pieces of streams are queued back to back, and the workers never wait for a stream to end
// before they start on the next.
//
// A stream handed over whole (in one piece, up to kWholeStreamLimit bytes) is compressed whole
// by one worker with libdeflate (WholeDeflater); small ones are batched, several to a worker's
// task. A stream handed over in pieces (each at most kDeflatePieceSize) is compressed by zlib
// with the settings of Deflater (window bits 15, memory level 8, default strategy) piece by
// piece on all the workers, each piece with the 32 KB of the stream before it as its dictionary
// and ended on a byte boundary (a sync flush), the last one ending the deflate data. Either way
// each stream is written after the bytes given with it (its entry's fields) as one ordinary zlib
// stream: the header 0x78 0xDA, the deflate data, the Adler-32 of all its input. Streams and
// pieces are written in the order they were given.
//
// Only a fixed number of tasks is in flight at once (at most 16, about 2 MB each with their
// output; of the whole streams larger than a piece, with the one the caller reads next, one per
// worker and at most 256 MB; the input of such a stream is handed back for the next ones as soon
// as it is compressed, not when it is written), so memory stays bounded whatever the streams
// hold. The buffers of written pieces and streams serve the next ones. The sink is called on the
// caller's thread only, unless the pool is made with a writer of its own.
class PooledDeflater {
public:
    // Where the sink is called: on the caller's thread, from Add and Finish; or on a thread of
    // the pool's own that writes each task as soon as it and those before it are compressed, so
    // that the caller goes on reading while the output is written. Either way the sink is
    // called by one thread at a time, in order, and nothing more is written once it raised:
    // what it raised reaches the caller as it is, from the Add or Finish that was writing, or
    // with a thread of its own from the next BeginStream, Add or Finish.
    enum class Writer { Caller, OwnThread };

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
    explicit PooledDeflater(Deflater::Sink sink, unsigned threads = 0,
                            Writer writer = Writer::Caller);
    // The workers compressing.
    unsigned Threads() const;
    // Stops the writer and the workers and waits for them, also when streams were left
    // unfinished.
    ~PooledDeflater();
    PooledDeflater(const PooledDeflater&) = delete;
    PooledDeflater& operator=(const PooledDeflater&) = delete;

    // Starts the next stream; `head` is written just before its zlib stream. The stream before
    // must have been ended.
    void BeginStream(std::string head);
    // A buffer to fill with the next piece or stream, with room for `size` bytes (one handed
    // back by a written piece or stream when there is).
    std::vector<unsigned char> TakeBuffer(size_t size = 0);
    // Hands over the next piece of the current stream, at most kDeflatePieceSize bytes; last
    // ends the stream. The first piece of a stream may also be the whole stream (last set), up
    // to kWholeStreamLimit bytes. Waits while the workers are busy. Raises Failure when the
    // compression of a piece failed; nothing more can be compressed then.
    void Add(std::vector<unsigned char> piece, bool last);
    // Writes everything handed over; returns once the sink has all of it. Raises as Add.
    void Finish();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The one choice of engine for the entries of a pack: whether an entry of `size` bytes is handed
// to the pool whole, to be compressed by libdeflate on one worker, or in pieces, to be compressed
// by zlib on all the workers. An entry of one piece is always whole; one larger than
// kWholeStreamLimit never is; one between is whole when the pack holds enough entries larger
// than a piece to keep the workers busy (at least half as many as there are workers), which is
// where libdeflate's speed counts: a lone large entry (the image pack inside a notebook file) is
// done sooner by zlib on every worker than by libdeflate on one. largeEntries counts the pack's
// entries larger than a piece, those whose size is not known yet included.
bool DeflatesWhole(int64_t size, size_t largeEntries, unsigned threads);

// For tests: when set, a worker calls it with the index of each piece (counted from 0 over all
// the streams) before it compresses the piece; what it throws is reported like a failure of
// zlib.
using PieceFault = void (*)(size_t index);
void SetPieceFaultForTesting(PieceFault fault);

}  // namespace kn
