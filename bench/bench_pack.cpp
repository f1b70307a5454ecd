// Packing and unpacking 100 camera photos next to the plain tools doing the same work on the same
// bytes with the same threads in the same run: PackFiles against `pigz -9 -p<threads> -z` of the
// photos' bytes (its output flushed to disk like our pack), UnpackFiles against plain zlib
// inflating the same pack into the same files. The medians of rounds taken in turns. Then the peak
// memory of packing, which must stay bounded whatever the pack holds: the 100 photos, and one
// 500 MB file of photo bytes. Last, the rate of one core compressing photos whole at level 9
// with each of the two engines the packer uses, libdeflate (photos) and zlib (the pieces of
// large entries), on the same photos: a figure of our own two ways, apart from the peers'.
// Goals: pack at most 0.6 x pigz, unpack at most 1.1 x inflate, peak memory under 64 MB, one
// core's libdeflate at least twice as fast as its zlib.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/ChildMeasure.h"
#include "bench/support/Figures.h"
#include "bench/support/Peers.h"
#include "notebook/FilePack.h"
#include "notebook/WholeZlib.h"
#include "notebook/ZStream.h"
#include "platform/base/Paths.h"

namespace {

constexpr int kPhotos = 100;
constexpr uint64_t kLargeBytes = uint64_t{500} << 20;
// Photos compressed on one core for the engines' rates: distinct pictures, about 20 MB.
constexpr size_t kRatePhotos = 10;

void FreshFolder(const std::string& path) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directory(path);
}

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One core compressing each photo whole at level 9 with each engine, taking turns; MB/s.
void ReportEngineRates(const std::vector<std::string>& photos) {
    std::vector<std::vector<unsigned char>> bytes;
    uint64_t total = 0;
    for (size_t i = 0; i < photos.size() && i < kRatePhotos; ++i) {
        bytes.push_back(FileBytes(photos[i]));
        total += bytes.back().size();
    }
    const kn::WholeDeflater whole;
    kn::Deflater stream;
    std::vector<unsigned char> out;
    size_t wholeOut = 0;
    size_t streamOut = 0;
    const kn::bench::Rounds rounds = kn::bench::TakeTurns(
        {{[&] {
             wholeOut = 0;
             for (const auto& photo : bytes) {
                 out.resize(whole.Bound(photo.size()));
                 wholeOut += whole.Compress(photo.data(), photo.size(), out.data(), out.size());
             }
         }},
         {[&] {
             streamOut = 0;
             for (const auto& photo : bytes) {
                 stream.Compress(photo.data(), photo.size(), true,
                                 [&](const unsigned char*, size_t n) { streamOut += n; });
             }
         }}});
    kn::bench::ReportRatio({.what = "one core, photos at level 9: libdeflate",
                            .peerName = "zlib",
                            .goalRatio = 0.5,
                            .against = kn::bench::Against::Ourselves},
                           rounds);
    std::printf("    (libdeflate %.0f MB/s, zlib %.0f MB/s)\n",
                kn::bench::Megabytes(total) / rounds.Median(0),
                kn::bench::Megabytes(total) / rounds.Median(1));
    std::printf("    (%.1f MB of photos; libdeflate writes %.4f of them, zlib %.4f)\n",
                kn::bench::Megabytes(total), static_cast<double>(wholeOut) / total,
                static_cast<double>(streamOut) / total);
}

}  // namespace

int main() {
    const kn::PrivateFolder folder(std::filesystem::temp_directory_path().string(),
                                   "kn-bench-pack");
    const std::vector<std::string> photos = kn::bench::CameraPhotos(kPhotos);
    const uint64_t bytes = kn::bench::TotalBytes(photos);
    const unsigned threads = kn::bench::BenchThreads();
    const std::string together = folder.File("photos.bin");
    kn::bench::Concatenate(photos, together);

    const std::string pack = folder.File("photos.spt");
    const std::string pigzOut = folder.File("photos.zz");
    const std::string ours = folder.File("ours");
    const std::string plain = folder.File("plain");
    std::printf("%d camera photos (12 MP, quality 92), %.0f MB, %u threads\n", kPhotos,
                kn::bench::Megabytes(bytes), threads);

    // Peak memory first, each in a child process of its own, forked before this process has
    // packed anything, so that what this process holds does not count.
    const double idle = kn::bench::ChildPeakMb([] {});
    const double manyPeak = kn::bench::ChildPeakMb([&] { kn::PackFiles(photos, pack); });
    std::filesystem::remove(pack);
    // One large entry: the photos' bytes again and again.
    const std::string large = folder.File("large.jpg");
    {
        std::vector<std::string> parts;
        for (uint64_t size = 0; size < kLargeBytes; size += bytes) {
            parts.push_back(together);
        }
        kn::bench::Concatenate(parts, large);
        std::filesystem::resize_file(large, kLargeBytes);
    }
    const double largePeak = kn::bench::ChildPeakMb([&] { kn::PackFiles({large}, pack); });
    std::filesystem::remove(large);

    const kn::bench::Rounds packing =
        kn::bench::TakeTurns({{[&] { kn::PackFiles(photos, pack); }},
                              {[&] { kn::bench::Pigz(together, pigzOut, threads); }}});
    kn::bench::ReportRatio({.what = "pack 100 photos",
                            .peerName = "pigz -9 -p" + std::to_string(threads),
                            .goalRatio = 0.6},
                           packing);
    std::printf("    (%.0f MB/s; pack %.1f MB, pigz %.1f MB)\n",
                kn::bench::Megabytes(bytes) / packing.Median(0),
                kn::bench::Megabytes(std::filesystem::file_size(pack)),
                kn::bench::Megabytes(std::filesystem::file_size(pigzOut)));

    const kn::bench::Rounds unpacking = kn::bench::TakeTurns(
        {{[&] { kn::UnpackFiles(pack, ours); }, [&] { FreshFolder(ours); }},
         {[&] { kn::bench::PlainUnpack(pack, plain); }, [&] { FreshFolder(plain); }}});
    kn::bench::ReportRatio(
        {.what = "unpack 100 photos", .peerName = "zlib inflate", .goalRatio = 1.1}, unpacking);

    kn::bench::ReportLimit("peak memory, packing 100 photos", manyPeak, 64, "MB");
    kn::bench::ReportLimit("peak memory, packing one 500 MB file", largePeak, 64, "MB");
    std::printf("    (an idle child process: %.1f MB)\n", idle);

    ReportEngineRates(photos);
    return 0;
}
