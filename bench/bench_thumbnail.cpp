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

#include "metadata/ImageParams.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"
#include "platform/codec/ImageCodec.h"
#include "platform/codec/Thumbnail.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 4;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kBox = 120;
constexpr int kRounds = 5;

// Smooth shapes with fine grain over them, which compresses like a photograph.
kn::TImageBitmap CameraLikePicture(uint64_t seed) {
    kn::TImageBitmap picture(kWidth, kHeight, kn::TPixelFormat::Rgb24);
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const int grain = static_cast<int>(state & 15) - 8;
            const double u = x / 300.0 + seed;
            const double v = y / 250.0;
            const int r = static_cast<int>(128 + 90 * std::sin(u) * std::cos(v)) + grain;
            const int g = static_cast<int>(120 + 80 * std::sin(u * 0.7 + v)) + grain;
            const int b = static_cast<int>(110 + 70 * std::cos(v * 1.3 - u * 0.4)) + grain;
            row[3 * x] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return picture;
}

void WriteCameraJpeg(const std::string& path, uint64_t seed) {
    const kn::TImageBitmap picture = CameraLikePicture(seed);
    kn::TImageParams params;
    params.JpegQuality = 92;
    params.HasExif = true;
    params.Make = "Kelvo";
    params.Model = "Bench Camera 12";
    params.DateTime = "2026:12:12 10:00:00";
    params.DateTimeOriginal = "2026:12:12 10:00:00";
    params.SetExposureTime(1.0 / 250);
    params.SetFNumber(5.6);
    params.SetFocalLength(35);
    params.ISOSpeedRatings[0] = 200;
    params.SetPixelXDimension(kWidth);
    params.SetPixelYDimension(kHeight);
    params.GPSVersionID = "2.2.0.0";
    params.GPSLatitudeRef = "N";
    params.GPSLatitude = {45, 48, 12.5};
    params.ExifThumbnail =
        std::make_unique<kn::TImageBitmap>(kn::Resample(picture, 160, 120, kn::rfTriangle));
    kn::SaveImageFile(path, picture, params);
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

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "cannot start libvips\n");
        return 1;
    }
    // Every round must really decode: no cached results.
    vips_cache_set_max(0);
    kn::PrivateFolder folder("bench-thumbnail");
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(folder.File("camera" + std::to_string(i) + ".jpg"));
        WriteCameraJpeg(files.back(), i);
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
    std::printf("  ours / vips = %.2f (goal: at most 1.00)\n", ours / theirs);
    vips_shutdown();
    return 0;
}
