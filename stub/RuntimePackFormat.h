#pragma once

#include <cstddef>
#include <cstdint>

namespace kn {

// The viewer's runtime pack, which a notebook executable carries behind the viewer program. All
// integers are little-endian.
//
//   header (kRuntimeHeaderSize bytes):
//     0  magic "KNRUNTM2"
//     8  u32 major and u32 minor version of the GNU C library of the machine that built it
//    16  the pack's name: kRuntimeIdLength lowercase hexadecimal digits (a hash of its content)
//    80  u64 the number of bytes its files hold together
//   then one zstd stream (with checksums) of entries, each:
//     u16 name length (0 ends the stream), the name ("lib/libz.so.1": bare names joined by "/"),
//     u16 permission bits, u64 size, the content hash of the file's bytes (ContentHash.h,
//     kContentHashSize bytes), the file's bytes
//
// The stub unpacks it into a folder of the cache root named after the pack's name, so every
// executable of one build shares one runtime.
inline constexpr char kRuntimeMagic[8] = {'K', 'N', 'R', 'U', 'N', 'T', 'M', '2'};
inline constexpr size_t kRuntimeIdOffset = 16;
inline constexpr size_t kRuntimeIdLength = 64;
inline constexpr size_t kRuntimeHeaderSize = 88;
// Longer names are refused by the packer and by the stub.
inline constexpr size_t kRuntimeMaxName = 512;
// Within the unpacked runtime: the list of its files with their content hashes and sizes
// ("<hash> <size> <name>" lines, the hash as hexadecimal digits), written last, by which the stub
// knows a runtime folder is whole.
inline constexpr char kRuntimeManifestName[] = ".manifest";

}  // namespace kn
