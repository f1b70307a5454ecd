/*
 * Wraps one zlib z_stream in each of Deflater and Inflater, kept behind a pointer so the header
 * needs no zlib include. Deflater feeds input in slices of at most 1 GB and passes each piece of
 * its 256 KB output buffer to the Sink. After a finished stream it resets itself, so the next call
 * starts a new stream. Inflater makes one inflate call per Inflate, maps zlib's return code to a
 * Status and keeps zlib's message for LastProblem. Reset must come before each new stream.
 */
#include "notebook/ZStream.h"

#include <zlib.h>

#include <climits>
#include <new>
#include <vector>

#include "platform/base/Error.h"

namespace kn {
namespace {

constexpr int kLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
// 262144 bytes of output per deflate call.
constexpr size_t kOutputSize = 1 << 18;
// zlib counts in unsigned int: larger inputs go in slices of this size.
constexpr size_t kMaxSlice = 1u << 30;

}  // namespace

struct Deflater::State {
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream z{};
    std::vector<unsigned char> out = std::vector<unsigned char>(kOutputSize);
};

Deflater::Deflater() : state_(std::make_unique<State>()) {
    const int rc =
        deflateInit2(&state_->z, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
    if (rc == Z_MEM_ERROR) {
        throw std::bad_alloc();
    }
    if (rc != Z_OK) {
        throw Error("Cannot start the zlib compressor");
    }
}

Deflater::~Deflater() {
    deflateEnd(&state_->z);
}

void Deflater::Compress(const void* data, size_t size, bool finish, const Sink& sink) {
    z_stream& z = state_->z;
    auto* in = static_cast<const unsigned char*>(data);
    // The loop runs once even for size 0, so finishing with no data still ends the stream.
    do {
        // A 3 GB input goes as three 1 GB slices, and only the third is last.
        const size_t slice = size < kMaxSlice ? size : kMaxSlice;
        const bool last = slice == size;
        const int flush = finish && last ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = const_cast<unsigned char*>(in);
        z.avail_in = static_cast<uInt>(slice);
        int rc;
        // Deflate runs again while it fills the buffer, which means more output may be pending,
        // and, when finishing, until Z_STREAM_END.
        do {
            z.next_out = state_->out.data();
            z.avail_out = static_cast<uInt>(state_->out.size());
            rc = deflate(&z, flush);
            // Z_BUF_ERROR only means no progress was possible and is not treated as a failure.
            if (rc == Z_STREAM_ERROR) {
                throw Error("The zlib compressor failed");
            }
            const size_t produced = state_->out.size() - z.avail_out;
            if (produced > 0) {
                sink(state_->out.data(), produced);
            }
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        in += slice;
        size -= slice;
    } while (size > 0);
    if (finish) {
        // deflateReset keeps level and window settings for the next stream.
        deflateReset(&z);
    }
}

struct Inflater::State {
    z_stream z{};
    std::string problem;
};

Inflater::Inflater() : state_(std::make_unique<State>()) {
    const int rc = inflateInit2(&state_->z, kWindowBits);
    if (rc == Z_MEM_ERROR) {
        throw std::bad_alloc();
    }
    if (rc != Z_OK) {
        throw Error("Cannot start the zlib decompressor");
    }
}

Inflater::~Inflater() {
    inflateEnd(&state_->z);
}

Inflater::Result Inflater::Inflate(const unsigned char* in, size_t inSize, unsigned char* out,
                                   size_t outSize) {
    z_stream& z = state_->z;
    // Sizes above 1 GB are cut to 1 GB; the caller sees consumed and produced and calls again.
    const uInt inAvail = static_cast<uInt>(inSize < kMaxSlice ? inSize : kMaxSlice);
    const uInt outAvail = static_cast<uInt>(outSize < kMaxSlice ? outSize : kMaxSlice);
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = inAvail;
    z.next_out = out;
    z.avail_out = outAvail;
    const int rc = inflate(&z, Z_NO_FLUSH);
    Result result{Status::NeedInput, inAvail - z.avail_in, outAvail - z.avail_out};
    switch (rc) {
        case Z_STREAM_END:
            result.status = Status::StreamEnd;
            break;
        case Z_OK:
        case Z_BUF_ERROR:  // no progress was possible: more input or more space is needed
            // OutputFull wins even when the input is also used up, so the caller calls again with
            // fresh space.
            result.status = z.avail_out == 0 ? Status::OutputFull : Status::NeedInput;
            break;
        case Z_MEM_ERROR:
            throw std::bad_alloc();
        default:  // Z_DATA_ERROR, Z_NEED_DICT (a preset dictionary the format never uses)
            result.status = Status::Damaged;
            // The message stays until Reset clears it.
            state_->problem =
                z.msg ? z.msg : (rc == Z_NEED_DICT ? "needs a preset dictionary" : "invalid data");
            break;
    }
    return result;
}

std::string Inflater::LastProblem() const {
    return state_->problem;
}

void Inflater::Reset() {
    // inflateReset keeps the allocated state, so streams after the first need no new setup.
    inflateReset(&state_->z);
    state_->problem.clear();
}

}  // namespace kn
