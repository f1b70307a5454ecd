// Resampling a 4-megapixel photo-sized picture: the strip's 120-pixel Lanczos3 thumbnail next to
// plain nearest neighbour, and the preview's Lanczos3 fit into a 1000-pixel-wide view next to
// the print's fast linear, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/bitmap/ImageBitmap.h"
#include "platform/bitmap/Resample.h"

namespace {

// Gradients under fine noise and a few hard edges, like a photo's texture.
kn::TImageBitmap TexturedPicture(int width, int height, kn::TPixelFormat format) {
    kn::TImageBitmap picture(width, height, format);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < picture.Channels(); ++c) {
                noise = noise * 1664525u + 1013904223u;
                const int base = c == 0 ? x * 255 / width : c == 1 ? y * 255 / height : 128;
                const int edge = ((x / 97 + y / 61) % 2) * 40;
                const int value = base / 2 + edge + int(noise >> 27);
                *p++ = std::uint8_t(value > 255 ? 255 : value);
            }
        }
    }
    return picture;
}

const kn::TImageBitmap& Photo() {
    static const kn::TImageBitmap photo = TexturedPicture(2304, 1728, kn::TPixelFormat::Rgb24);
    return photo;
}

void Thumbnail(benchmark::State& state, kn::TResampleFilter filter) {
    const kn::TImageBitmap& photo = Photo();
    for (auto _ : state) {
        kn::TImageBitmap thumb = kn::Resample(photo, 120, -1, filter);
        benchmark::DoNotOptimize(thumb.Data());
    }
    state.SetItemsProcessed(state.iterations());
}

void FitView(benchmark::State& state, kn::TResampleFilter filter) {
    const kn::TImageBitmap& photo = Photo();
    for (auto _ : state) {
        kn::TImageBitmap view = kn::Resample(photo, 1000, -1, filter);
        benchmark::DoNotOptimize(view.Data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Thumbnail120Lanczos3(benchmark::State& state) {
    Thumbnail(state, kn::rfLanczos3);
}
void BM_Thumbnail120Nearest(benchmark::State& state) {
    Thumbnail(state, kn::rfNone);
}
void BM_FitView1000Lanczos3(benchmark::State& state) {
    FitView(state, kn::rfLanczos3);
}
void BM_FitView1000FastLinear(benchmark::State& state) {
    FitView(state, kn::rfFastLinear);
}

BENCHMARK(BM_Thumbnail120Lanczos3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail120Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitView1000Lanczos3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitView1000FastLinear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
