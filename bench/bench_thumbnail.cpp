// The 120 x 120 Lanczos3 thumbnail of camera-like 12-megapixel JPEGs (textured, quality 92, a
// full EXIF block with its thumbnail), ours next to libvips's vips_thumbnail on the same files in
// the same run. Prints both figures and their ratio; goal: ours no slower than vips.
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/CameraJpeg.h"
#include "bench/support/Figures.h"
#include "codec/ImageCodec.h"
#include "codec/Thumbnail.h"
#include "metadata/ImageParams.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 4;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kBox = 120;
constexpr int kRounds = 5;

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

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "cannot start libvips\n");
        return 1;
    }
    // Every round must really decode: no cached results. One thread, as ours.
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    kn::PrivateFolder folder("bench-thumbnail");
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(folder.File("camera" + std::to_string(i) + ".jpg"));
        kn::bench::WriteCameraJpeg(files.back(), kWidth, kHeight, i);
    }

    int ourWidth = 0;
    int ourHeight = 0;
    const double ours = Best([&] {
        for (const std::string& file : files) {
            kn::TImageParams params;
            const kn::TImageBitmap thumbnail = kn::LoadThumbnailFile(file, kBox, params);
            ourWidth = thumbnail.Width();
            ourHeight = thumbnail.Height();
        }
    });
    int vipsWidth = 0;
    int vipsHeight = 0;
    const double theirs = Best([&] {
        for (const std::string& file : files) {
            VipsImage* out = nullptr;
            if (vips_thumbnail(file.c_str(), &out, kBox, "height", kBox, nullptr) != 0) {
                std::fprintf(stderr, "vips_thumbnail failed: %s\n", vips_error_buffer());
                std::exit(1);
            }
            size_t size = 0;
            void* pixels = vips_image_write_to_memory(out, &size);
            vipsWidth = vips_image_get_width(out);
            vipsHeight = vips_image_get_height(out);
            g_free(pixels);
            g_object_unref(out);
        }
    });

    std::printf("120 x 120 Lanczos3 thumbnail of a %d x %d JPEG (quality 92, EXIF):\n", kWidth,
                kHeight);
    std::printf("  ours  %7.2f ms per file (%d x %d)\n", 1000 * ours / kFiles, ourWidth, ourHeight);
    std::printf("  vips  %7.2f ms per file (%d x %d)\n", 1000 * theirs / kFiles, vipsWidth,
                vipsHeight);
    kn::bench::ReportRatio("120-pixel thumbnail of a 12 MP JPEG", 1000 * ours / kFiles,
                           "vips_thumbnail", 1000 * theirs / kFiles, 1.0, "ms");
    vips_shutdown();
    return 0;
}
