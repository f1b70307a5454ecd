// Adding camera pictures to a notebook: 200 camera-like 12-megapixel JPEGs (textured, quality
// 92, an EXIF block with its thumbnail) added through AddImageFiles in a headless editor, next to
// a bare libjpeg-turbo decode of the same files at full size in the same run. Prints the time per
// image of both and the peak memory of the addition, measured in a child process.
// Goals: peak memory under 1 GB; time per image at most 1.5 times the bare decode.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/CameraJpeg.h"
#include "bench/support/ChildMeasure.h"
#include "codec/ImageCodec.h"
#include "editor/EditorProgram.h"
#include "metadata/ImageParams.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kImages = 200;
constexpr int kPictures = 8;  // distinct pictures; the files repeat them under other names
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The whole file read and decoded to RGB at full size by libjpeg-turbo with its defaults.
void BareDecode(const std::string& path) {
    const std::vector<uint8_t> bytes = kn::ReadWholeFile(path);
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> pixels(size_t{info.output_width} * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + size_t{info.output_scanline} * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace

int main(int argc, char** argv) {
    kn::PrivateFolder folder("bench-add-images");
    std::vector<std::string> pictures;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(folder.File("picture" + std::to_string(i) + ".jpg"));
        kn::bench::WriteCameraJpeg(pictures.back(), kWidth, kHeight, i);
    }
    std::vector<std::string> files;
    uintmax_t totalBytes = 0;
    for (int i = 0; i < kImages; ++i) {
        files.push_back(folder.File("IMG_" + std::to_string(1000 + i) + ".jpg"));
        std::filesystem::copy_file(pictures[i % kPictures], files.back());
        totalBytes += std::filesystem::file_size(files.back());
    }
    // The editor's private copies go into the benchmark's own folder.
    std::filesystem::create_directory(folder.File("cache"));
    setenv("XDG_CACHE_HOME", folder.File("cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const auto bareStart = Clock::now();
    for (const std::string& file : files)
        BareDecode(file);
    const double bare = std::chrono::duration<double>(Clock::now() - bareStart).count();

    const kn::bench::ChildMeasure child = kn::bench::MeasureInChild([&] {
        QApplication application(argc, argv);
        double seconds = 0;
        int added = 0;
        {
            kn::TEditorProgram program({});
            const auto start = Clock::now();
            program.MainForm->AddImageFiles(files);
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            added = program.MainForm->Images->Count();
        }
        std::printf(
            "Add Image(s) of %d camera JPEGs (%d x %d, quality 92, EXIF), %.1f MB in all:\n", added,
            kWidth, kHeight, totalBytes / 1e6);
        std::printf("  AddImageFiles     %7.2f ms per image\n", 1000 * seconds / kImages);
        std::printf("  bare full decode  %7.2f ms per image (libjpeg-turbo)\n",
                    1000 * bare / kImages);
        std::printf("  added / bare = %.2f (goal: at most 1.50)\n", seconds / bare);
        std::fflush(stdout);
        if (added != kImages)
            std::_Exit(1);
    });
    std::printf("  peak memory %.0f MB (goal: under 1024 MB)\n", child.peakMb);
    return 0;
}
