#include "notebook/PooledDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "notebook/WholeZlib.h"
#include "platform/base/WorkerPool.h"

namespace kn {
namespace {

constexpr int kLevel = 9;
constexpr int kMemLevel = 8;
// Negative window bits: bare deflate data, the zlib header and trailer are written here.
constexpr int kRawWindowBits = -15;
constexpr size_t kWindow = 32768;
// Tasks in flight per worker: one being compressed, one waiting.
constexpr size_t kTasksPerWorker = 2;
// Each task in flight holds up to about 2 MB (its input and its output): this bounds the memory
// of a pack on machines with many cores.
constexpr unsigned kMaxTasksInFlight = 16;
// Small streams batched into one task: a task's bytes stay around one piece, and a pack of many
// tiny files does not make one task of each.
constexpr size_t kMaxBatchedStreams = 256;
// The buffers kept for the next pieces and streams, at most as many as the tasks in flight and
// the caller can hold at once (an input and an output each): the buffers in use at the busiest
// moment are all kept, so that none is made anew, and no more are.
constexpr size_t kMaxSpareBuffers = 2 * kMaxTasksInFlight + 2;
// A buffer made for a whole stream larger than a piece gets a quarter more room than it needs,
// rounded up to whole megabytes, so that it serves the next streams of about its size as well:
// buffers are then seldom replaced by larger ones, which would leave holes in the allocator.
constexpr size_t kRoomStep = size_t{1} << 20;
// The input bytes of whole streams larger than a piece in flight at once, beyond the first.
constexpr size_t kMaxWholeBytesInFlight = size_t{256} << 20;
constexpr unsigned char kHeader[2] = {0x78, 0xDA};
// Room past zlib's bound for a piece's output: a sync flush adds an empty stored block past what
// the bound counts for.
constexpr size_t kFlushRoom = 64;
// Buffers of about a piece (inputs of pieces and their outputs, a little larger) are all made
// this large, so that any of them serves any piece.
constexpr size_t kPieceRoom = kDeflatePieceSize + (size_t{64} << 10);

std::atomic<PieceFault> g_fault{nullptr};

// One piece of a stream, or a whole stream.
struct Segment {
    std::string head;  // written before the stream, with its first piece
    std::vector<unsigned char> in;
    std::vector<unsigned char> dictionary;
    size_t index = 0;   // of the piece, over all streams
    size_t stream = 0;  // of the stream
    bool first = false;
    bool last = false;
    // Set by the worker: for a whole stream (first and last), the zlib stream itself; for a
    // piece, its raw deflate data and the Adler-32 of its input.
    std::vector<unsigned char> out;
    uLong adler = 0;

    bool Whole() const { return first && last; }
};

// What one worker compresses at a time: one piece of a stream, one whole stream larger than a
// piece, or several small whole streams.
struct Task {
    std::vector<Segment> segments;
    size_t bytes = 0;
    bool large = false;  // a whole stream larger than a piece
    std::future<void> done;
    // Set by the worker when a segment failed.
    std::string problem;
    size_t failedStream = 0;
};

// A whole stream into segment.out (its room reserved by the caller's thread) with the worker's
// own libdeflate compressor.
std::string CompressWhole(Segment& segment) {
    thread_local WholeDeflater deflater;
    segment.out.resize(WholeDeflater::Bound(segment.in.size()));
    const size_t n = deflater.Compress(segment.in.data(), segment.in.size(), segment.out.data(),
                                       segment.out.size());
    if (n == 0) {
        return "the libdeflate compressor failed";
    }
    segment.out.resize(n);
    return {};
}

// A worker's own raw deflate stream, reused for every piece it compresses.
class RawDeflate {
public:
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

    // Fills segment.out and segment.adler, or returns what went wrong.
    std::string Compress(Segment& segment) {
        if (!ok_) {
            return "cannot start the zlib compressor";
        }
        if (deflateReset(&z_) != Z_OK) {
            return "the zlib compressor failed";
        }
        if (!segment.dictionary.empty() &&
            deflateSetDictionary(&z_, segment.dictionary.data(),
                                 static_cast<uInt>(segment.dictionary.size())) != Z_OK) {
            return "the zlib compressor refused its dictionary";
        }
        const int flush = segment.last ? Z_FINISH : Z_SYNC_FLUSH;
        z_.next_in = segment.in.data();
        z_.avail_in = static_cast<uInt>(segment.in.size());
        segment.out.resize(deflateBound(&z_, segment.in.size()) + kFlushRoom);
        size_t have = 0;
        for (;;) {
            z_.next_out = segment.out.data() + have;
            z_.avail_out = static_cast<uInt>(segment.out.size() - have);
            const int rc = deflate(&z_, flush);
            have = segment.out.size() - z_.avail_out;
            if (rc == Z_STREAM_ERROR) {
                return "the zlib compressor failed";
            }
            const bool complete =
                flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0;
            if (complete) {
                break;
            }
            segment.out.resize(segment.out.size() * 2);
        }
        segment.out.resize(have);
        segment.adler = adler32(adler32(0, nullptr, 0), segment.in.data(),
                                static_cast<uInt>(segment.in.size()));
        return {};
    }

private:
    z_stream z_{};
    bool ok_ = false;
};

// A piece into segment.out with the worker's own zlib stream, made when it first needs one.
std::string CompressPiece(Segment& segment) {
    thread_local RawDeflate deflater;
    return deflater.Compress(segment);
}

// The room given to a new buffer for `size` bytes.
size_t RoomFor(size_t size) {
    if (size <= kPieceRoom) {
        return size > kPieceRoom / 2 ? kPieceRoom : size;
    }
    const size_t room = size + size / 4;
    return (room + kRoomStep - 1) / kRoomStep * kRoomStep;
}

// Runs on a worker: every segment of the task, in order, with the worker's own compressors.
void CompressTask(Task& task) {
    for (Segment& segment : task.segments) {
        std::string problem;
        try {
            if (const PieceFault fault = g_fault.load()) {
                fault(segment.index);
            }
            problem = segment.Whole() ? CompressWhole(segment) : CompressPiece(segment);
        } catch (const std::exception& e) {
            problem = e.what();
        } catch (...) {
            problem = "an unknown failure";
        }
        if (!problem.empty()) {
            task.problem = std::move(problem);
            task.failedStream = segment.stream;
            return;
        }
    }
}

}  // namespace

struct PooledDeflater::State {
    Deflater::Sink sink;
    size_t maxInFlight = 0;
    size_t maxLargeInFlight = 0;
    // Guards what the caller and the writer thread share: the tasks in flight, their counts,
    // the spare buffers and what went wrong.
    std::mutex mutex;
    // Signalled when a task is given, written, or writing failed.
    std::condition_variable changed;
    std::deque<std::unique_ptr<Task>> inFlight;  // given to the pool, in order
    // The tasks of inFlight that hold a whole stream larger than a piece, and their input.
    size_t largeInFlight = 0;
    size_t largeBytesInFlight = 0;
    std::unique_ptr<Task> batch;  // small streams not yet given
    std::vector<std::vector<unsigned char>> spare;

    // The stream being handed over.
    std::string head;
    std::vector<unsigned char> window;  // its last 32 KB handed over
    size_t streams = 0;                 // begun so far
    bool inStream = false;
    bool firstPiece = false;
    size_t nextPiece = 0;
    // The stream being written (by the writing thread only).
    uLong adler = 1;
    // Set on the caller's thread when something failed: nothing more is compressed.
    bool broken = false;
    // What the writer thread raised, for the caller.
    std::exception_ptr writeError;
    bool stopping = false;

    // Last but one, so that it stops first: it waits for the task it writes, which the pool's
    // threads finish.
    std::thread writer;
    // Last, so that it goes before the tasks: its threads stop before the tasks they work on are
    // freed.
    std::unique_ptr<WorkerPool> pool;

    void Give(std::unique_ptr<Task> task) {
        Task* work = task.get();
        task->done = pool->Run([this, work] {
            CompressTask(*work);
            KeepInputs(*work);
        });
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (task->large) {
                ++largeInFlight;
                largeBytesInFlight += task->bytes;
            }
            inFlight.push_back(std::move(task));
        }
        changed.notify_all();
    }

    void GiveBatch() {
        if (batch) {
            Give(std::move(batch));
        }
    }

    // The buffers of written pieces and streams serve the next ones, input and output alike,
    // so that nothing is allocated anew for every entry: a pack then holds no more buffers
    // than it has in use at its busiest, and no allocator is left with the holes of buffers of
    // a slightly different size freed one after another. Called with mutex held.
    void Keep(std::vector<unsigned char> buffer) {
        if (buffer.capacity() > 0 && spare.size() < kMaxSpareBuffers) {
            buffer.clear();
            spare.push_back(std::move(buffer));
        }
    }

    // On a worker, once the task is compressed: the input of each whole stream larger than a
    // piece goes back at once rather than when the streams before it are written.
    void KeepInputs(Task& task) {
        if (!task.problem.empty()) {
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        for (Segment& segment : task.segments) {
            if (segment.Whole() && segment.in.size() > kDeflatePieceSize) {
                Keep(std::move(segment.in));
                segment.in = {};
            }
        }
    }

    // A buffer with room for `size` bytes (any kept one for 0): the smallest kept one that has
    // it, else a new one with some room to spare, made in place of the largest kept one.
    std::vector<unsigned char> Spare(size_t size = 0) {
        std::vector<unsigned char> buffer;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            auto best = spare.end();
            auto largest = spare.begin();
            for (auto it = spare.begin(); it != spare.end(); ++it) {
                if (it->capacity() >= size &&
                    (best == spare.end() || it->capacity() < best->capacity())) {
                    best = it;
                }
                if (it->capacity() > largest->capacity()) {
                    largest = it;
                }
            }
            const auto taken = best != spare.end() ? best : largest;
            if (taken != spare.end()) {
                buffer = std::move(*taken);
                spare.erase(taken);
            }
        }
        if (buffer.capacity() < size) {
            std::vector<unsigned char>().swap(buffer);
            buffer.reserve(RoomFor(size));
        }
        return buffer;
    }

    // Waits until the oldest task is compressed and writes it through the sink, on the thread
    // that writes; raises what went wrong. The task stays in inFlight meanwhile.
    void WriteTask(Task& task) {
        task.done.get();
        if (!task.problem.empty()) {
            throw PooledDeflater::Failure("compression failed: " + task.problem, task.failedStream);
        }
        for (Segment& segment : task.segments) {
            if (segment.first && !segment.head.empty()) {
                sink(reinterpret_cast<const unsigned char*>(segment.head.data()),
                     segment.head.size());
            }
            if (segment.Whole()) {
                sink(segment.out.data(), segment.out.size());
                continue;
            }
            if (segment.first) {
                sink(kHeader, sizeof kHeader);
                adler = 1;
            }
            sink(segment.out.data(), segment.out.size());
            adler = adler32_combine(adler, segment.adler, static_cast<z_off_t>(segment.in.size()));
            if (segment.last) {
                const unsigned char trailer[4] = {static_cast<unsigned char>(adler >> 24),
                                                  static_cast<unsigned char>(adler >> 16),
                                                  static_cast<unsigned char>(adler >> 8),
                                                  static_cast<unsigned char>(adler)};
                sink(trailer, sizeof trailer);
            }
        }
    }

    // Lets go of the oldest task, written or failed, keeping its buffers for the next pieces.
    void DropOldest() {
        std::unique_ptr<Task> task;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            task = std::move(inFlight.front());
            inFlight.pop_front();
            if (task->large) {
                --largeInFlight;
                largeBytesInFlight -= task->bytes;
            }
            for (Segment& segment : task->segments) {
                Keep(std::move(segment.in));
                Keep(std::move(segment.out));
            }
        }
        changed.notify_all();
    }

    // On the caller's thread: writes the oldest task once it is compressed.
    void WriteOldest() {
        try {
            WriteTask(*inFlight.front());
        } catch (...) {
            broken = true;
            DropOldest();
            throw;
        }
        DropOldest();
    }

    // The writer thread: writes the tasks in order as they are compressed until it is stopped
    // or something goes wrong, which it leaves for the caller.
    void WriteAll() {
        for (;;) {
            Task* task = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return stopping || !inFlight.empty(); });
                if (stopping) {
                    return;
                }
                task = inFlight.front().get();
            }
            try {
                WriteTask(*task);
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    writeError = std::current_exception();
                }
                changed.notify_all();
                return;
            }
            DropOldest();
        }
    }

    // Raises, on the caller's thread, what the writer thread raised.
    void RaiseWriteError() {
        const std::lock_guard<std::mutex> lock(mutex);
        if (writeError) {
            std::rethrow_exception(writeError);
        }
    }

    bool Full() const {
        return inFlight.size() >= maxInFlight || largeInFlight > maxLargeInFlight ||
               (largeInFlight > 1 && largeBytesInFlight > kMaxWholeBytesInFlight);
    }

    // Waits while more than `keep` tasks are in flight, writing them on the caller's thread or
    // waiting for the writer thread to.
    void WriteWhileMoreThan(size_t keep) {
        if (writer.joinable()) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return writeError || inFlight.size() <= keep; });
            if (writeError) {
                std::rethrow_exception(writeError);
            }
            return;
        }
        while (inFlight.size() > keep) {
            WriteOldest();
        }
    }

    // Makes room for the next task: at most maxInFlight tasks in flight with it, and of the
    // large whole streams at most maxLargeInFlight (and beyond the first, kMaxWholeBytesInFlight
    // of input): one per worker with the one the caller reads next.
    void WriteWhileFull() {
        if (writer.joinable()) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return writeError || !Full(); });
            if (writeError) {
                std::rethrow_exception(writeError);
            }
            return;
        }
        while (Full()) {
            WriteOldest();
        }
    }

    void StopWriter() {
        if (!writer.joinable()) {
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        writer.join();
    }
};

PooledDeflater::PooledDeflater(Deflater::Sink sink, unsigned threads, Writer writer)
    : state_(std::make_unique<State>()) {
    if (threads == 0) {
        threads = WorkerPool::HardwareThreads();
    }
    threads = std::min(threads, kMaxTasksInFlight);
    state_->sink = std::move(sink);
    state_->pool = std::make_unique<WorkerPool>(threads);
    state_->maxInFlight =
        std::min<size_t>(state_->pool->Threads() * kTasksPerWorker, kMaxTasksInFlight);
    // With the one being read, one large whole stream per worker; with one worker, it reads the
    // next while it compresses one.
    state_->maxLargeInFlight = std::max(1u, state_->pool->Threads() - 1);
    if (writer == Writer::OwnThread) {
        State* s = state_.get();
        s->writer = std::thread([s] { s->WriteAll(); });
    }
}

unsigned PooledDeflater::Threads() const {
    return state_->pool->Threads();
}

PooledDeflater::~PooledDeflater() {
    state_->StopWriter();
}

void PooledDeflater::BeginStream(std::string head) {
    State& s = *state_;
    s.RaiseWriteError();
    if (s.broken || s.inStream) {
        throw Failure("compression failed: the stream before was not ended", s.streams);
    }
    s.head = std::move(head);
    s.window.clear();
    s.inStream = true;
    s.firstPiece = true;
    ++s.streams;
}

std::vector<unsigned char> PooledDeflater::TakeBuffer(size_t size) {
    return state_->Spare(size);
}

void PooledDeflater::Add(std::vector<unsigned char> in, bool last) {
    State& s = *state_;
    const size_t stream = s.streams - 1;
    s.RaiseWriteError();
    if (s.broken || !s.inStream) {
        throw Failure("compression failed: no stream was begun", stream);
    }
    const bool whole = s.firstPiece && last;
    const size_t limit = whole ? kWholeStreamLimit : kDeflatePieceSize;
    if (in.size() > limit) {
        throw Failure("compression failed: a " + std::string(whole ? "stream" : "piece") +
                          " larger than " + std::to_string(limit) + " bytes",
                      stream);
    }
    Segment segment;
    segment.index = s.nextPiece++;
    segment.stream = stream;
    segment.first = s.firstPiece;
    segment.last = last;
    if (segment.first) {
        segment.head = std::move(s.head);
    } else {
        segment.dictionary = s.window;
    }
    segment.in = std::move(in);
    segment.out =
        s.Spare(whole ? WholeDeflater::Bound(segment.in.size())
                      : compressBound(static_cast<uLong>(segment.in.size())) + kFlushRoom);
    s.firstPiece = false;
    s.inStream = !last;

    if (!last) {
        // The next piece's dictionary: the last 32 KB of the stream handed over so far.
        const auto& bytes = segment.in;
        const size_t take = std::min(bytes.size(), kWindow);
        s.window.insert(s.window.end(), bytes.end() - static_cast<ptrdiff_t>(take), bytes.end());
        if (s.window.size() > kWindow) {
            s.window.erase(s.window.begin(), s.window.end() - static_cast<ptrdiff_t>(kWindow));
        }
    }

    const size_t bytes = segment.in.size();
    if (whole && bytes <= kDeflatePieceSize) {
        if (!s.batch) {
            s.batch = std::make_unique<Task>();
        }
        s.batch->segments.push_back(std::move(segment));
        s.batch->bytes += bytes;
        if (s.batch->bytes >= kDeflatePieceSize || s.batch->segments.size() >= kMaxBatchedStreams) {
            s.GiveBatch();
        }
    } else {
        s.GiveBatch();
        auto task = std::make_unique<Task>();
        task->segments.push_back(std::move(segment));
        task->bytes = bytes;
        task->large = whole;
        s.Give(std::move(task));
    }
    s.WriteWhileFull();
}

void PooledDeflater::Finish() {
    State& s = *state_;
    s.RaiseWriteError();
    if (s.broken || s.inStream) {
        throw Failure("compression failed: a stream was not ended", s.streams - 1);
    }
    s.GiveBatch();
    s.WriteWhileMoreThan(0);
}

bool DeflatesWhole(int64_t size, size_t largeEntries, unsigned threads) {
    if (size <= static_cast<int64_t>(kDeflatePieceSize)) {
        return true;
    }
    if (size > static_cast<int64_t>(kWholeStreamLimit)) {
        return false;
    }
    return largeEntries * 2 >= threads;
}

void SetPieceFaultForTesting(PieceFault fault) {
    g_fault.store(fault);
}

}  // namespace kn
