#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kn::test {

// A stand-in program of exactly `size` bytes (at least 300) that passes the builder's checks of
// the programs it joins: a little-endian 64-bit ELF executable header, one load segment over the
// file up to its section header table, and that table (two entries) ending the file. The bytes
// between are `fill`, and `marker` stands just before the table.
inline std::string ElfStandIn(size_t size, char fill, std::string_view marker) {
    std::string bytes(size, fill);
    const auto put = [&bytes](size_t at, uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    const size_t table = size - 2 * 64;
    bytes.replace(0, 16,
                  std::string("\x7F"
                              "ELF\x02\x01\x01",
                              7) +
                      std::string(9, '\0'));
    put(16, 2, 2);   // an executable
    put(18, 62, 2);  // x86-64
    put(20, 1, 4);
    put(0x20, 64, 8);  // program headers right after the header
    put(0x28, table, 8);
    put(0x34, 64, 2);
    put(0x36, 56, 2);
    put(0x38, 1, 2);
    put(0x3A, 64, 2);
    put(0x3C, 2, 2);
    put(0x3E, 0, 2);
    put(64, 1, 4);  // the load segment
    put(64 + 4, 5, 4);
    put(64 + 8, 0, 8);
    put(64 + 32, table, 8);
    put(64 + 40, table, 8);
    bytes.replace(table - marker.size(), marker.size(), marker);
    bytes.replace(table, 2 * 64, std::string(2 * 64, '\0'));
    return bytes;
}

}  // namespace kn::test
