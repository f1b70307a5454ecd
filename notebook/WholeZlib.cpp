#include "notebook/WholeZlib.h"

#include <libdeflate.h>

#include <new>

namespace kn {
namespace {

constexpr int kLevel = 9;

}  // namespace

struct WholeDeflater::Compressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(kLevel);
    Compressor() {
        if (!c) {
            throw std::bad_alloc();
        }
    }
    ~Compressor() { libdeflate_free_compressor(c); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

WholeDeflater::WholeDeflater() : compressor_(std::make_unique<Compressor>()) {}
WholeDeflater::~WholeDeflater() = default;

size_t WholeDeflater::Bound(size_t size) {
    // Without a compressor: the bound of every level, the same for every thread.
    return libdeflate_zlib_compress_bound(nullptr, size);
}

size_t WholeDeflater::Compress(const unsigned char* in, size_t inSize, unsigned char* out,
                               size_t outSize) const {
    return libdeflate_zlib_compress(compressor_->c, in, inSize, out, outSize);
}

struct WholeInflater::Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Decompressor() {
        if (!d) {
            throw std::bad_alloc();
        }
    }
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

WholeInflater::WholeInflater() : decompressor_(std::make_unique<Decompressor>()) {}
WholeInflater::~WholeInflater() = default;

std::optional<size_t> WholeInflater::Inflate(const unsigned char* in, size_t inSize,
                                             unsigned char* out, size_t outSize) const {
    size_t consumed = 0;
    // No count of the bytes written: a stream that decodes to fewer than outSize is refused.
    if (libdeflate_zlib_decompress_ex(decompressor_->d, in, inSize, out, outSize, &consumed,
                                      nullptr) != LIBDEFLATE_SUCCESS) {
        return std::nullopt;
    }
    return consumed;
}

std::optional<size_t> WholeEntryInflater::Inflate(const unsigned char* in, size_t available,
                                                  size_t size) {
    if (capacity_ < size) {
        // Not filled with zeros: only the pages the decoder writes are touched.
        buffer_.reset(new unsigned char[size]);
        capacity_ = size;
    }
    return inflater_.Inflate(in, available, buffer_.get(), size);
}

}  // namespace kn
