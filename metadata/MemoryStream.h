#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kn {

// A growable byte buffer with a position, the stream that the metadata engine reads TIFF
// structures from and writes them into. Reads never go past the end: they return how many bytes
// they delivered. Writes past the end grow the buffer, filling any gap with zero bytes.
class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    TMemoryStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    uint64_t Size() const { return bytes_.size(); }
    uint64_t Position() const { return position_; }
    void Seek(uint64_t position) { position_ = position; }

    // Copies up to `length` bytes from the position into `out` and advances the position by
    // the number copied, which is returned.
    uint64_t Read(void* out, uint64_t length);
    void Write(const void* data, uint64_t length);
    void Write(std::span<const uint8_t> data) { Write(data.data(), data.size()); }
    void WriteByte(uint8_t value) { Write(&value, 1); }
    void WriteU16(uint16_t value, bool littleEndian);
    void WriteU32(uint32_t value, bool littleEndian);

    void Clear();

    std::span<const uint8_t> Bytes() const { return bytes_; }
    const std::vector<uint8_t>& Vector() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

}  // namespace kn
