#pragma once

// What the benchmarks measure our commands against: the same work done by plain tools on the same
// bytes, with the same number of threads.

#include <string>
#include <vector>

namespace kn::bench {

// The files' bytes back to back in one file (made before the timing starts), for the tools that
// take one stream.
void Concatenate(const std::vector<std::string>& paths, const std::string& output);

// `pigz -9 -p<threads> -z`: the input compressed into one zlib stream at level 9 on `threads`
// threads, written to output, which is then flushed to disk (fsync) as our files are.
void Pigz(const std::string& input, const std::string& output, unsigned threads);

// Every entry of a notebook pack inflated with plain zlib into a file of its name in folder: the
// format's reader without any of our checks.
void PlainUnpack(const std::string& pack, const std::string& folder);

// A JPEG in memory decoded by libjpeg-turbo into RGB pixels at 1/scale (1, 2, 4 or 8); returns
// the pixels' width, 0 for bytes libjpeg cannot decode.
unsigned DecodeJpeg(const unsigned char* data, size_t size, unsigned scale = 1);

// Each JPEG file read and decoded by libjpeg-turbo at 1/8 scale, on `threads` threads.
void EighthDecodes(const std::vector<std::string>& paths, unsigned threads);

// The bytes of the files copied into output through a 1 MiB buffer, then flushed to disk.
void PlainCopy(const std::vector<std::string>& paths, const std::string& output);

}  // namespace kn::bench
