/*
 * Produces one zlib stream from pieces compressed in parallel: Add gives each piece the preceding
 * 32 KB of input as its dictionary and queues it for worker threads, each with its own raw deflate
 * stream. Pieces sit in two deques under one mutex: waiting holds those no worker has taken yet,
 * inFlight every piece not yet written, in the order of Add. Add then writes finished pieces from
 * the front of inFlight on the caller's thread, waiting on pieceDone until the oldest is done, and
 * combines their Adler-32 checksums for the trailer. Written pieces hand their input buffers back
 * through TakeBuffer for reuse.
 */
#include "notebook/ChunkedDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/Error.h"

namespace kn {
namespace {

constexpr int kLevel = 9;
constexpr int kMemLevel = 8;
// Negative window bits: bare deflate data, the zlib header and trailer are written here.
constexpr int kRawWindowBits = -15;
constexpr size_t kWindow = 32768;
// Pieces in flight per worker: one being compressed, one waiting.
constexpr size_t kPiecesPerWorker = 2;
// Each piece in flight holds up to about 2 MB (its input and its output): this bounds the memory
// of a stream on machines with many cores.
constexpr unsigned kMaxPiecesInFlight = 16;

// Process-wide: every worker of every deflater reads it before each piece; nullptr means no hook.
std::atomic<PieceFault> g_fault{nullptr};

// Shared by the caller's thread and one worker; the caller reads the worker's fields only after it
// sees done under the mutex.
struct Piece {
    std::vector<unsigned char> in;
    std::vector<unsigned char> dictionary;
    size_t index = 0;
    bool last = false;
    // Set by the worker.
    std::vector<unsigned char> out;
    uLong adler = 0;
    std::string problem;
    bool done = false;
};

// A worker's own raw deflate stream, reused for every piece it compresses.
class RawDeflate {
public:
    // A failed init is kept in ok_ and reported by Compress instead of thrown, so each piece the
    // worker takes still gets a problem set.
    RawDeflate() {
        ok_ = deflateInit2(&z_, kLevel, Z_DEFLATED, kRawWindowBits, kMemLevel,
                           Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~RawDeflate() {
        if (ok_) {
            deflateEnd(&z_);
        }
    }
    RawDeflate(const RawDeflate&) = delete;
    RawDeflate& operator=(const RawDeflate&) = delete;

    // Fills piece.out and piece.adler, or returns what went wrong.
    std::string Compress(Piece& piece) {
        if (!ok_) {
            return "cannot start the zlib compressor";
        }
        // The reset drops the previous piece's history, so each piece depends only on the
        // dictionary it carries.
        if (deflateReset(&z_) != Z_OK) {
            return "the zlib compressor failed";
        }
        if (!piece.dictionary.empty() &&
            deflateSetDictionary(&z_, piece.dictionary.data(),
                                 static_cast<uInt>(piece.dictionary.size())) != Z_OK) {
            return "the zlib compressor refused its dictionary";
        }
        // A sync flush ends a piece on a byte boundary without ending the deflate data, so the
        // next piece's bytes can follow directly; only the last piece writes the final block.
        const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
        z_.next_in = piece.in.data();
        z_.avail_in = static_cast<uInt>(piece.in.size());
        // A sync flush adds an empty stored block past what the bound counts for.
        piece.out.resize(deflateBound(&z_, piece.in.size()) + 64);
        size_t have = 0;
        for (;;) {
            z_.next_out = piece.out.data() + have;
            z_.avail_out = static_cast<uInt>(piece.out.size() - have);
            const int rc = deflate(&z_, flush);
            have = piece.out.size() - z_.avail_out;
            if (rc == Z_STREAM_ERROR) {
                return "the zlib compressor failed";
            }
            // A full output buffer means deflate may have more to emit, so the buffer doubles and
            // deflate continues from have; spare output space with all input consumed means the
            // flush is complete.
            const bool complete =
                flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0;
            if (complete) {
                break;
            }
            piece.out.resize(piece.out.size() * 2);
        }
        piece.out.resize(have);
        // adler32(0, nullptr, 0) gives the initial checksum, so this is the piece's own checksum,
        // which the combine later needs.
        piece.adler =
            adler32(adler32(0, nullptr, 0), piece.in.data(), static_cast<uInt>(piece.in.size()));
        return {};
    }

private:
    z_stream z_{};
    bool ok_ = false;
};

}  // namespace

struct ChunkedDeflater::State {
    Deflater::Sink sink;
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable pieceDone;
    std::deque<std::shared_ptr<Piece>> waiting;   // not yet taken by a worker
    std::deque<std::shared_ptr<Piece>> inFlight;  // every piece not yet written, in order
    bool stopping = false;
    std::vector<std::thread> workers;
    size_t maxInFlight = 0;

    // Caller's side.
    std::vector<unsigned char> window;  // the last 32 KB of input handed over
    // Input buffers of written pieces, cleared but keeping their capacity, handed out again by
    // TakeBuffer.
    std::vector<std::vector<unsigned char>> spare;
    size_t nextIndex = 0;
    // 1 is the Adler-32 of no data, so the first combine yields the first piece's checksum.
    uLong adler = 1;
    bool started = false;
    bool ended = false;
    bool broken = false;

    void Work() {
        RawDeflate deflater;
        for (;;) {
            std::shared_ptr<Piece> piece;
            {
                std::unique_lock lock(mutex);
                // stopping wins over queued work, so the destructor does not wait for pieces no
                // worker has taken.
                workAvailable.wait(lock, [&] { return stopping || !waiting.empty(); });
                if (stopping) {
                    return;
                }
                piece = waiting.front();
                waiting.pop_front();
            }
            std::string problem;
            try {
                // The hook runs inside the try, so what it throws becomes the piece's problem just
                // like a zlib failure.
                if (const PieceFault fault = g_fault.load()) {
                    fault(piece->index);
                }
                problem = deflater.Compress(*piece);
            } catch (const std::exception& e) {
                problem = e.what();
            } catch (...) {
                problem = "an unknown failure";
            }
            {
                std::lock_guard lock(mutex);
                piece->problem = std::move(problem);
                piece->done = true;
            }
            // notify_all, since the caller waits for one specific piece, the front of inFlight,
            // and any worker may finish it.
            pieceDone.notify_all();
        }
    }

    // Writes the oldest piece once it is compressed.
    void WriteOldest() {
        std::shared_ptr<Piece> piece;
        {
            std::unique_lock lock(mutex);
            // Waits for the front piece even when later ones are already done, because output must
            // keep the order of Add.
            pieceDone.wait(lock, [&] { return inFlight.front()->done; });
            piece = inFlight.front();
            inFlight.pop_front();
        }
        if (!piece->problem.empty()) {
            broken = true;
            throw ChunkedDeflater::Failure("compression failed: " + piece->problem);
        }
        // The header goes out with the first written piece, so a failure of that piece leaves the
        // sink untouched.
        if (!started) {
            static const unsigned char kHeader[2] = {0x78, 0xDA};
            sink(kHeader, sizeof kHeader);
            started = true;
        }
        sink(piece->out.data(), piece->out.size());
        // The combine needs the piece's input length, which is why in is cleared only afterwards.
        adler = adler32_combine(adler, piece->adler, static_cast<z_off_t>(piece->in.size()));
        if (piece->last) {
            const unsigned char trailer[4] = {
                static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
            sink(trailer, sizeof trailer);
        }
        piece->in.clear();
        spare.push_back(std::move(piece->in));
    }
};

ChunkedDeflater::ChunkedDeflater(Deflater::Sink sink, unsigned threads)
    : state_(std::make_unique<State>()) {
    if (threads == 0) {
        // hardware_concurrency may return 0, hence the floor of 1. For example, 12 hardware
        // threads give 12 workers and maxInFlight min(24, 16) = 16.
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    threads = std::min(threads, kMaxPiecesInFlight);
    state_->sink = std::move(sink);
    state_->maxInFlight = std::min<size_t>(threads * kPiecesPerWorker, kMaxPiecesInFlight);
    state_->workers.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            state_->workers.emplace_back([state = state_.get()] { state->Work(); });
        }
    } catch (...) {
        if (state_->workers.empty()) {
            throw;
        }
        // Fewer workers than asked for still compress the stream.
    }
}

// Waiting workers wake and exit; a worker in the middle of a piece finishes it first, and output
// not yet written is dropped.
ChunkedDeflater::~ChunkedDeflater() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->workAvailable.notify_all();
    for (std::thread& worker : state_->workers) {
        worker.join();
    }
}

std::vector<unsigned char> ChunkedDeflater::TakeBuffer() {
    if (state_->spare.empty()) {
        return {};
    }
    std::vector<unsigned char> buffer = std::move(state_->spare.back());
    state_->spare.pop_back();
    return buffer;
}

void ChunkedDeflater::Add(std::vector<unsigned char> in, bool last) {
    State& s = *state_;
    if (s.broken || s.ended) {
        throw Failure("compression failed: the stream was already ended");
    }
    if (in.size() > kDeflatePieceSize) {
        throw Failure("compression failed: a piece larger than " +
                      std::to_string(kDeflatePieceSize) + " bytes");
    }
    auto piece = std::make_shared<Piece>();
    // The dictionary is a copy, because s.window changes on the next Add while a worker may still
    // be reading it.
    piece->dictionary = s.window;
    piece->index = s.nextIndex++;
    piece->last = last;
    piece->in = std::move(in);

    // The next piece's dictionary: the last 32 KB of everything handed over so far.
    const auto& bytes = piece->in;
    // A 1 MB piece puts its last 32768 bytes into the window, replacing it; a 10 KB piece appends
    // 10 KB, and the oldest 10 KB drop off once the window is past 32 KB.
    const size_t take = std::min(bytes.size(), kWindow);
    s.window.insert(s.window.end(), bytes.end() - static_cast<ptrdiff_t>(take), bytes.end());
    if (s.window.size() > kWindow) {
        s.window.erase(s.window.begin(), s.window.end() - static_cast<ptrdiff_t>(kWindow));
    }

    {
        std::lock_guard lock(s.mutex);
        // The same piece enters both queues: waiting for the workers, inFlight to keep the write
        // order.
        s.waiting.push_back(piece);
        s.inFlight.push_back(piece);
    }
    s.workAvailable.notify_one();

    // Pieces are written until at most maxInFlight - 1 remain, leaving room for the next Add; with
    // maxInFlight 4, the fourth Add writes the oldest piece. The last piece drains everything.
    const size_t keep = last ? 0 : s.maxInFlight - 1;
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            if (s.inFlight.size() <= keep) {
                break;
            }
        }
        // Called without the lock held, so workers keep compressing while the sink writes; an
        // exception from it or from the sink leaves ended unset.
        s.WriteOldest();
    }
    if (last) {
        s.ended = true;
    }
}

// An atomic store, so running workers see the new hook on their next piece.
void SetPieceFaultForTesting(PieceFault fault) {
    g_fault.store(fault);
}

}  // namespace kn
