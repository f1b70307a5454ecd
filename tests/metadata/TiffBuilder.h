#pragma once

// Builds small TIFF structures byte by byte for the reader's tests, in either byte order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kn::test {

// One entry to write: the value bytes are already in the structure's byte order; up to four
// bytes go into the entry itself, longer values into a value area behind the directory.
struct TiffTestEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value;
    // Write this number into the value field instead of placing `value` (to point anywhere).
    bool rawField = false;
    uint32_t field = 0;
};

class TiffBuilder {
public:
    explicit TiffBuilder(bool littleEndian, uint32_t firstOffset = 8) : le_(littleEndian) {
        bytes_ = {static_cast<uint8_t>(le_ ? 'I' : 'M'), static_cast<uint8_t>(le_ ? 'I' : 'M')};
        PutU16(42);
        PutU32(firstOffset);
    }

    bool LittleEndian() const { return le_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }

    std::vector<uint8_t> U16s(std::initializer_list<uint16_t> values) const {
        std::vector<uint8_t> out;
        for (uint16_t v : values) {
            Append(out, v, 2);
        }
        return out;
    }
    std::vector<uint8_t> U32s(std::initializer_list<uint32_t> values) const {
        std::vector<uint8_t> out;
        for (uint32_t v : values) {
            Append(out, v, 4);
        }
        return out;
    }

    TiffTestEntry Short(uint16_t tag, std::initializer_list<uint16_t> v) const {
        return {tag, 3, static_cast<uint32_t>(v.size()), U16s(v)};
    }
    TiffTestEntry Long(uint16_t tag, std::initializer_list<uint32_t> v) const {
        return {tag, 4, static_cast<uint32_t>(v.size()), U32s(v)};
    }
    // Pairs of numerator and denominator.
    TiffTestEntry Rational(uint16_t tag, std::initializer_list<uint32_t> v,
                           uint16_t type = 5) const {
        return {tag, type, static_cast<uint32_t>(v.size() / 2), U32s(v)};
    }
    TiffTestEntry Bytes(uint16_t tag, uint16_t type, std::string_view v) const {
        return {tag, type, static_cast<uint32_t>(v.size()),
                std::vector<uint8_t>(v.begin(), v.end())};
    }
    TiffTestEntry Pointer(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) const {
        return {tag, type, count, {}, true, field};
    }

    // Appends a directory (and its value areas) at the end and returns its offset.
    uint32_t AddDirectory(const std::vector<TiffTestEntry>& entries, uint32_t next = 0) {
        if (bytes_.size() & 1) {
            bytes_.push_back(0);
        }
        const uint32_t at = Size();
        PutU16(static_cast<uint16_t>(entries.size()));
        const uint32_t fieldsAt = Size();
        bytes_.resize(bytes_.size() + 12 * entries.size());
        PutU32(next);
        for (size_t i = 0; i < entries.size(); ++i) {
            const TiffTestEntry& e = entries[i];
            std::vector<uint8_t> entry;
            Append(entry, e.tag, 2);
            Append(entry, e.type, 2);
            Append(entry, e.count, 4);
            if (e.rawField) {
                Append(entry, e.field, 4);
            } else if (e.value.size() <= 4) {
                entry.insert(entry.end(), e.value.begin(), e.value.end());
                entry.resize(12, 0);
            } else {
                if (bytes_.size() & 1) {
                    bytes_.push_back(0);
                }
                Append(entry, Size(), 4);
                bytes_.insert(bytes_.end(), e.value.begin(), e.value.end());
            }
            std::copy(entry.begin(), entry.end(), bytes_.begin() + fieldsAt + 12 * i);
        }
        return at;
    }

    void PatchU32(uint32_t at, uint32_t v) {
        std::vector<uint8_t> b;
        Append(b, v, 4);
        std::copy(b.begin(), b.end(), bytes_.begin() + at);
    }
    // Points the next-directory link of the directory at `dirAt` to `next`.
    void Link(uint32_t dirAt, uint32_t next) {
        const uint16_t n =
            le_ ? bytes_[dirAt] | bytes_[dirAt + 1] << 8 : bytes_[dirAt] << 8 | bytes_[dirAt + 1];
        PatchU32(dirAt + 2 + 12 * n, next);
    }

private:
    void Append(std::vector<uint8_t>& out, uint32_t v, int width) const {
        for (int i = 0; i < width; ++i) {
            const int shift = le_ ? 8 * i : 8 * (width - 1 - i);
            out.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    void PutU16(uint16_t v) { Append(bytes_, v, 2); }
    void PutU32(uint32_t v) { Append(bytes_, v, 4); }

    bool le_;
    std::vector<uint8_t> bytes_;
};

}  // namespace kn::test
