#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kn {

// No cap on what a whole-file read takes.
constexpr uint64_t kNoFileSizeCap = UINT64_MAX;

// Reads the open file `fd` from its position to its end. More than `maxBytes` bytes there raise
// kn::Error(tooLarge): told by the file's size before a byte is read, and by what is read from a
// file that grows meanwhile or a source of no known size (a pipe). A failed read raises
// "Cannot read \"<path>\": <reason>".
std::vector<uint8_t> ReadWholeOpenFile(int fd, const std::string& path, uint64_t maxBytes,
                                       const std::string& tooLarge);

// Opens `path` ("Cannot open \"<path>\": <reason>" when it cannot) and reads it whole, as above.
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes,
                                   const std::string& tooLarge);

// The first `length` bytes of the open file `fd` (fewer when it is shorter), read from its start
// without moving its position. The buffer is sized by the file's size now, so a length of
// kNoFileSizeCap takes the file whole. False with errno set when the file cannot be read.
bool ReadFilePrefix(int fd, uint64_t length, std::vector<uint8_t>& bytes);

}  // namespace kn
