#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kn {

// Reads numbers and byte ranges out of a span with every access checked against its end.
// Offsets are 64-bit, so an offset read from a file plus a count read from a file cannot wrap.
// A read that does not fit gives nullopt (or an empty span) instead of touching memory.
class ByteSpanReader {
public:
    explicit ByteSpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t Size() const { return bytes_.size(); }

    // True when [offset, offset + length) lies inside the span. Negative offsets never fit.
    bool Contains(int64_t offset, uint64_t length) const {
        if (offset < 0 || static_cast<uint64_t>(offset) > bytes_.size()) {
            return false;
        }
        return length <= bytes_.size() - static_cast<uint64_t>(offset);
    }

    std::optional<uint8_t> U8(int64_t offset) const {
        if (!Contains(offset, 1)) {
            return std::nullopt;
        }
        return bytes_[offset];
    }

    std::optional<uint16_t> U16(int64_t offset, bool littleEndian) const {
        if (!Contains(offset, 2)) {
            return std::nullopt;
        }
        const uint8_t* p = bytes_.data() + offset;
        return littleEndian ? static_cast<uint16_t>(p[0] | p[1] << 8)
                            : static_cast<uint16_t>(p[0] << 8 | p[1]);
    }

    std::optional<uint32_t> U32(int64_t offset, bool littleEndian) const {
        if (!Contains(offset, 4)) {
            return std::nullopt;
        }
        const uint8_t* p = bytes_.data() + offset;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = v << 8 | p[littleEndian ? 3 - i : i];
        }
        return v;
    }

    // The bytes [offset, offset + length), or nullopt when they do not all lie in the span.
    std::optional<std::span<const uint8_t>> Slice(int64_t offset, uint64_t length) const {
        if (!Contains(offset, length)) {
            return std::nullopt;
        }
        return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    }

    // As many of those bytes as the span holds (possibly none).
    std::span<const uint8_t> Available(int64_t offset, uint64_t length) const {
        if (offset < 0 || static_cast<uint64_t>(offset) >= bytes_.size()) {
            return {};
        }
        const uint64_t left = bytes_.size() - static_cast<uint64_t>(offset);
        return bytes_.subspan(static_cast<size_t>(offset),
                              static_cast<size_t>(length < left ? length : left));
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace kn
