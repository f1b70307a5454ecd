#pragma once

#include <cstddef>
#include <cstdint>

// The fixed fields of the pack format, shared by its writer and reader.
namespace kn::pack {

// Every stored number is a little-endian signed 32-bit integer.
inline constexpr size_t kFieldSize = 4;
// Contents and names must fit in a signed 32-bit length.
inline constexpr int64_t kMaxLength = INT32_MAX;
// Longest entry name: a file name on Windows and on Linux is at most 255 units.
inline constexpr int32_t kMaxNameLength = 255;
// Size of the buffers that carry file contents through zlib.
inline constexpr size_t kChunkSize = 1 << 18;

inline void PutInt32(unsigned char* out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
    out[2] = static_cast<unsigned char>(u >> 16);
    out[3] = static_cast<unsigned char>(u >> 24);
}

inline int32_t GetInt32(const unsigned char* in) {
    const uint32_t u =
        uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
    return static_cast<int32_t>(u);
}

}  // namespace kn::pack
