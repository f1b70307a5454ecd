// The 120 x 120 Lanczos3 thumbnail of camera photos (12 megapixels, quality 92, the metadata of
// real camera files), ours next to libvips's vips_thumbnail on the same files in the same run, the
// medians of rounds taken in turns. Prints both figures and their ratio; goal: ours no slower
// than vips.
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/CameraPhotos.h"
#include "bench/support/Figures.h"
#include "codec/ImageCodec.h"
#include "codec/Thumbnail.h"
#include "metadata/ImageParams.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"

namespace {

constexpr int kFiles = 8;
constexpr int kBox = 120;

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "cannot start libvips\n");
        return 1;
    }
    // Every round must really decode: no cached results. One thread, as ours.
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    const std::vector<std::string> files = kn::bench::CameraPhotos(kFiles);

    int ourWidth = 0;
    int ourHeight = 0;
    const auto ours = [&] {
        for (const std::string& file : files) {
            kn::TImageParams params;
            const kn::TImageBitmap thumbnail = kn::LoadThumbnailFile(file, kBox, params);
            ourWidth = thumbnail.Width();
            ourHeight = thumbnail.Height();
        }
    };
    int vipsWidth = 0;
    int vipsHeight = 0;
    const auto theirs = [&] {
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
    };
    const kn::bench::Rounds rounds = kn::bench::TakeTurns({{ours}, {theirs}});

    std::printf("120 x 120 Lanczos3 thumbnail of a 4000 x 3000 JPEG (quality 92, EXIF):\n");
    std::printf("  ours  %7.2f ms per file (%d x %d)\n", 1000 * rounds.Median(0) / kFiles, ourWidth,
                ourHeight);
    std::printf("  vips  %7.2f ms per file (%d x %d)\n", 1000 * rounds.Median(1) / kFiles,
                vipsWidth, vipsHeight);
    kn::bench::ReportRatio({.what = "120-pixel thumbnail of a 12 MP JPEG",
                            .peerName = "vips_thumbnail",
                            .goalRatio = 1.0,
                            .unit = "ms",
                            .scale = 1000.0 / kFiles},
                           rounds);
    vips_shutdown();
    return 0;
}
