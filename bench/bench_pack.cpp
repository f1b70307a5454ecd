// Packing and unpacking next to plain zlib on the same bytes, and the peak memory of packing a
// large file. Prints its figures; goals: pack/unpack time at most 1.1 x plain zlib, peak memory
// of packing one 500 MB file under 64 MB.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/ChildMeasure.h"
#include "notebook/FilePack.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

constexpr int kFiles = 20;
constexpr size_t kFileSize = 5u << 20;
constexpr size_t kLargeSize = 500u << 20;
constexpr int kRounds = 3;

// Bytes that deflate cannot shrink, like JPEG data (xorshift64).
void FillNoise(unsigned char* out, size_t size, uint64_t& state) {
    for (size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        out[i] = static_cast<unsigned char>(state >> 24);
    }
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The fastest of a few rounds, in seconds.
double Best(const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

Bytes Deflate(const Bytes& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, in.size()));
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void Inflate(const Bytes& in, Bytes& out) {
    z_stream z{};
    inflateInit2(&z, 15);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) {
        std::fprintf(stderr, "inflate failed\n");
        std::exit(1);
    }
    inflateEnd(&z);
}

void MeasureLargeFile(const std::string& folder) {
    const std::string large = kn::JoinPath(folder, "large.jpg");
    {
        std::ofstream out(large, std::ios::binary | std::ios::trunc);
        Bytes chunk(4u << 20);
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (size_t done = 0; done < kLargeSize; done += chunk.size()) {
            FillNoise(chunk.data(), chunk.size(), state);
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(chunk.size()));
        }
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", large.c_str());
            std::exit(1);
        }
    }
    const std::string pack = kn::JoinPath(folder, "large.kvb");
    const std::string out = kn::JoinPath(folder, "large-out");
    kn::RemoveTree(out);
    const double idle = kn::bench::ChildPeakMb([] {});
    const auto start = Clock::now();
    const double packing = kn::bench::ChildPeakMb([&] { kn::PackFiles({large}, pack); });
    const double packSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::remove(large.c_str());
    const double unpacking = kn::bench::ChildPeakMb([&] {
        mkdir(out.c_str(), 0700);
        kn::UnpackFiles(pack, out);
    });
    std::printf(
        "peak memory, one 500 MB file: pack %.1f MB (%.1f s), unpack %.1f MB; "
        "an idle child %.1f MB; goal < 64 MB: %s\n",
        packing, packSeconds, unpacking, idle, packing < 64 ? "met" : "MISSED");
    kn::RemoveTree(out);
    std::remove(pack.c_str());
}

void MeasureTimes(const std::string& folder) {
    std::vector<Bytes> data(kFiles, Bytes(kFileSize));
    std::vector<std::string> paths;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < kFiles; ++i) {
        FillNoise(data[i].data(), kFileSize, state);
        paths.push_back(kn::JoinPath(folder, std::to_string(i + 1) + "_Image.jpg"));
        WriteFile(paths.back(), data[i]);
    }
    const std::string pack = kn::JoinPath(folder, "book.kvb");
    const std::string out = kn::JoinPath(folder, "out");
    mkdir(out.c_str(), 0700);

    std::vector<Bytes> streams(kFiles);
    const double deflateSeconds = Best([&] {
        for (int i = 0; i < kFiles; ++i) {
            streams[i] = Deflate(data[i]);
        }
    });
    const double packSeconds = Best([&] { kn::PackFiles(paths, pack); });
    Bytes scratch(kFileSize);
    const double inflateSeconds = Best([&] {
        for (int i = 0; i < kFiles; ++i) {
            Inflate(streams[i], scratch);
        }
    });
    const double unpackSeconds = Best([&] { kn::UnpackFiles(pack, out); });

    const double mb = kFiles * (kFileSize / 1048576.0);
    std::printf(
        "pack   %d x 5 MB: %.3f s (%.0f MB/s); plain deflate level 9: %.3f s; "
        "ratio %.3f (goal <= 1.1)\n",
        kFiles, packSeconds, mb / packSeconds, deflateSeconds, packSeconds / deflateSeconds);
    std::printf("unpack %d x 5 MB: %.3f s (%.0f MB/s); plain inflate: %.3f s; ratio %.3f\n", kFiles,
                unpackSeconds, mb / unpackSeconds, inflateSeconds, unpackSeconds / inflateSeconds);
    std::printf(
        "pack and unpack together: %.3f s; plain zlib: %.3f s; ratio %.3f "
        "(goal <= 1.1)\n",
        packSeconds + unpackSeconds, deflateSeconds + inflateSeconds,
        (packSeconds + unpackSeconds) / (deflateSeconds + inflateSeconds));
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = kn::JoinPath(tmp && *tmp ? tmp : "/tmp", "kn-bench-pack-XXXXXX");
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // The child processes are measured before this process holds the 100 MB of the timings.
    MeasureLargeFile(folder);
    MeasureTimes(folder);
    kn::RemoveTree(folder);
    return 0;
}
