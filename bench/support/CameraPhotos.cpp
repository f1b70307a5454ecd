#include "bench/support/CameraPhotos.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bench/support/CameraMetadata.h"
#include "codec/ImageCodec.h"
#include "metadata/ImageParams.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "platform/bitmap/Resample.h"

namespace kn::bench {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 92;
// The spread of the sensor's grain, in levels of 255: a camera at its base sensitivity after its
// own noise reduction. It gives the files the density of detail (and so the size) of a camera's.
constexpr double kGrain = 3.0;
// Part of the cache folder's name: a change of how the photos are made makes them anew.
constexpr const char* kRecipe = "photos-r2";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// The photographs, in name order.
std::vector<std::string> Photographs() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(KN_BENCH_PHOTOGRAPHS, error)) {
        if (entry.path().extension() == ".jpg") {
            paths.push_back(entry.path().string());
        }
    }
    if (paths.empty()) {
        Fail(std::string("no photographs in ") + KN_BENCH_PHOTOGRAPHS +
             " (make setup installs the package mate-backgrounds)");
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

uint64_t Next(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Photo `index`: photograph index % n, the variant index / n choosing the window (its height,
// from the whole photograph's down by a twenty-fifth of it from variant to variant, and its
// place) and the side (every other variant mirrored), so that no two photos show the same.
TImageBitmap Picture(const TImageBitmap& photograph, int index, int variant) {
    const int width = photograph.Width();
    const int height = photograph.Height();
    const double share = std::max(0.4, 1.0 - 0.04 * variant);
    int windowHeight = static_cast<int>(height * share);
    int windowWidth = windowHeight * 4 / 3;
    if (windowWidth > width) {
        windowWidth = width;
        windowHeight = windowWidth * 3 / 4;
    }
    const int left = (width - windowWidth) * ((variant * 37 + index * 11) % 100) / 100;
    const int top = (height - windowHeight) * ((variant * 53 + index * 7) % 100) / 100;
    const bool mirrored = variant % 2 == 1;
    TImageBitmap window(windowWidth, windowHeight, TPixelFormat::Rgb24);
    for (int y = 0; y < windowHeight; ++y) {
        const uint8_t* from = photograph.Row(top + y) + 3 * left;
        uint8_t* to = window.Row(y);
        if (!mirrored) {
            std::copy(from, from + 3 * windowWidth, to);
            continue;
        }
        for (int x = 0; x < windowWidth; ++x) {
            std::copy(from + 3 * (windowWidth - 1 - x), from + 3 * (windowWidth - x), to + 3 * x);
        }
    }
    TImageBitmap picture = Resample(window, kWidth, kHeight, rfLanczos3);

    // The grain: mostly of brightness, a little of colour, nearly normal (a sum of four uniform
    // draws), seeded by the photo's number.
    uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(index + 1);
    const double scale = kGrain / 36.95;  // four draws of 0..63 spread by 36.95
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            const uint64_t r = Next(state);
            const int sum =
                static_cast<int>((r & 63) + (r >> 6 & 63) + (r >> 12 & 63) + (r >> 18 & 63));
            const double luma = (sum - 126) * scale;
            for (int c = 0; c < 3; ++c) {
                const double chroma = (static_cast<int>(r >> (24 + 8 * c) & 15) - 7.5) * 0.1;
                const int value = static_cast<int>(row[3 * x + c] + luma + chroma + 0.5);
                row[3 * x + c] = static_cast<uint8_t>(std::clamp(value, 0, 255));
            }
        }
    }
    return picture;
}

void MakePhoto(const std::vector<std::string>& photographs, int index, const std::string& path) {
    const int count = static_cast<int>(photographs.size());
    TImageParams loaded;
    TImageBitmap photograph =
        LoadImageFile(photographs[static_cast<size_t>(index % count)], loaded);
    if (photograph.Format() != TPixelFormat::Rgb24) {
        Fail(photographs[static_cast<size_t>(index % count)] + " is not an RGB photograph");
    }
    const TImageBitmap picture = Picture(photograph, index, index / count);
    TImageParams params;
    params.JpegQuality = kQuality;
    const std::vector<uint8_t> jpeg = EncodeImage(picture, TImageFormat::Jpeg, params, path);
    const std::vector<uint8_t> photo = WithCameraMetadata(jpeg, index % kCameraMetadataCount);
    AtomicFile file(path);
    file.Write(photo.data(), photo.size());
    file.Commit();
}

}  // namespace

std::vector<std::string> CameraPhotos(int count) {
    const std::string folder = JoinPath(KN_BENCH_PHOTO_CACHE, kRecipe);
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        paths.push_back(JoinPath(folder, "IMG_" + std::to_string(1000 + i) + ".jpg"));
        if (!std::filesystem::exists(paths.back())) {
            missing.push_back(i);
        }
    }
    if (missing.empty()) {
        return paths;
    }
    std::printf("making %zu camera photos from the photographs of %s into %s\n", missing.size(),
                KN_BENCH_PHOTOGRAPHS, folder.c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> photographs = Photographs();
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t m = next++; m < missing.size(); m = next++) {
            const int i = missing[m];
            try {
                MakePhoto(photographs, i, paths[static_cast<size_t>(i)]);
            } catch (const Error& e) {
                Fail(e.what());
            }
        }
    };
    std::vector<std::thread> pool;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    std::printf("  made in %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return paths;
}

uint64_t TotalBytes(const std::vector<std::string>& paths) {
    uint64_t total = 0;
    for (const std::string& path : paths) {
        total += std::filesystem::file_size(path);
    }
    return total;
}

}  // namespace kn::bench
