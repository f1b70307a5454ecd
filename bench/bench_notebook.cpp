// Saving and reopening a notebook of 100 camera-like images next to bare packing and unpacking
// of the same files, with the peak memory of each. The images come from a stand-in writer that
// copies prepared files, as the JPEG writer copies the compressed data of an unchanged JPEG.
// Prints its figures; goal: save at most 1.2 x bare packing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "notebook/NotebookOpen.h"
#include "notebook/NotebookSave.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kImages = 100;
// Camera-like sizes: 2 to 4 MB, scan data that deflate cannot shrink.
size_t ImageSize(int index) {
    return (2u << 20) + static_cast<size_t>(index % 9) * (256u << 10);
}

void Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s %s\n", what, path.c_str());
    std::exit(1);
}

void WriteImage(const std::string& path, size_t size, uint64_t& state) {
    std::vector<unsigned char> bytes(size);
    for (unsigned char& b : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<unsigned char>(state >> 24);
    }
    const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xE1};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!out) {
        Fail("cannot write", path);
    }
}

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    if (!in || !out) {
        Fail("cannot copy", from);
    }
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = kn::JoinPath(tmp && *tmp ? tmp : "/tmp", "kn-bench-notebook-XXXXXX");
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // The staging folders go under a cache home of the run's own.
    const std::string cache = kn::JoinPath(folder, "cache");
    mkdir(cache.c_str(), 0700);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    std::vector<std::string> images;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    double mb = 0;
    for (int i = 0; i < kImages; ++i) {
        images.push_back(kn::JoinPath(folder, std::to_string(i + 1) + "_Image.jpg"));
        WriteImage(images.back(), ImageSize(i), state);
        mb += ImageSize(i) / 1048576.0;
    }

    const std::string barePack = kn::JoinPath(folder, "bare.spt");
    const std::string bareOut = kn::JoinPath(folder, "bare-out");
    mkdir(bareOut.c_str(), 0700);
    const kn::bench::ChildMeasure pack =
        kn::bench::MeasureInChild([&] { kn::PackFiles(images, barePack); });
    const kn::bench::ChildMeasure unpack =
        kn::bench::MeasureInChild([&] { kn::UnpackFiles(barePack, bareOut); });
    kn::RemoveTree(bareOut);
    std::remove(barePack.c_str());

    kn::NotebookContent content;
    content.imageCount = kImages;
    content.writeImage = [&](int index, const std::string& path) {
        CopyFile(images[static_cast<size_t>(index)], path);
    };
    for (int i = 0; i < kImages; ++i) {
        content.names.push_back("Frame " + std::to_string(i + 1));
        content.notes.push_back("a note|of two lines|");
    }
    content.annotation = "Benchmark";
    const std::string notebook = kn::JoinPath(folder, "book.kvb");
    const kn::bench::ChildMeasure save =
        kn::bench::MeasureInChild([&] { kn::SaveNotebookFile(notebook, content, nullptr); });
    std::vector<char> buffer(1 << 20);
    const kn::bench::ChildMeasure open = kn::bench::MeasureInChild([&] {
        kn::OpenNotebookFile(
            notebook, "book.kvb",
            [&](int, const std::string& path) {
                // Loading reads each file once, as the image store does.
                std::ifstream in(path, std::ios::binary);
                while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
                }
            },
            nullptr);
    });

    std::printf("%d images, %.0f MB\n", kImages, mb);
    std::printf("bare pack   %.2f s, peak %.1f MB\n", pack.seconds, pack.peakMb);
    std::printf("save        %.2f s, peak %.1f MB; ratio to bare pack %.2f (goal <= 1.2): %s\n",
                save.seconds, save.peakMb, save.seconds / pack.seconds,
                save.seconds <= 1.2 * pack.seconds ? "met" : "MISSED");
    std::printf("bare unpack %.2f s, peak %.1f MB\n", unpack.seconds, unpack.peakMb);
    std::printf("open        %.2f s, peak %.1f MB; ratio to bare unpack %.2f\n", open.seconds,
                open.peakMb, open.seconds / unpack.seconds);
    kn::RemoveTree(folder);
    return 0;
}
