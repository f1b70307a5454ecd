/*
 * Moves bytes between the buffer and callers at the current position: reads stop at the end,
 * writes grow the buffer, and the fixed-width writers order their bytes before calling Write.
 */
#include "metadata/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace kn {

uint64_t TMemoryStream::Read(void* out, uint64_t length) {
    // A position at or past the end, which Seek allows, returns zero and leaves the position
    // unchanged.
    if (position_ >= bytes_.size()) {
        return 0;
    }
    const uint64_t n = std::min<uint64_t>(length, bytes_.size() - position_);
    if (n > 0) {
        std::memcpy(out, bytes_.data() + position_, n);
    }
    position_ += n;
    return n;
}

void TMemoryStream::Write(const void* data, uint64_t length) {
    if (length == 0) {
        return;
    }
    const uint64_t end = position_ + length;
    if (end > bytes_.size()) {
        bytes_.resize(end, 0);
    }
    std::memcpy(bytes_.data() + position_, data, length);
    position_ = end;
}

void TMemoryStream::WriteU16(uint16_t value, bool littleEndian) {
    const uint8_t b[2] = {static_cast<uint8_t>(littleEndian ? value : value >> 8),
                          static_cast<uint8_t>(littleEndian ? value >> 8 : value)};
    Write(b, 2);
}

void TMemoryStream::WriteU32(uint32_t value, bool littleEndian) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        // For 0x11223344 this gives bytes 44 33 22 11 little-endian and 11 22 33 44 big-endian.
        const int shift = littleEndian ? 8 * i : 8 * (3 - i);
        b[i] = static_cast<uint8_t>(value >> shift);
    }
    Write(b, 4);
}

void TMemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}

}  // namespace kn
