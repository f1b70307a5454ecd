/*
 * Checks Resample and ResampledSize in two ways: against a double-precision reference, and against
 * properties that any filter must keep. Those properties are that flat colour stays exact, nearest
 * sampling only copies source pixels, transparent pixels lend no colour to visible ones, -1 for
 * one side keeps the aspect ratio, and impossible requests throw Error. Filled and Noise build the
 * sources. ReferenceFor and ReferenceTaps turn a filter into taps for one axis.
 * LargestDifferenceFromReference multiplies row and column taps into a two-dimensional sum for
 * each channel and compares it with every output byte.
 */
#include "platform/bitmap/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Error.h"

namespace kn {
namespace {

// The filters looped over when a property must hold for every one of them, nearest sampling
// included.
constexpr TResampleFilter kAllFilters[] = {rfNone, rfTriangle, rfLanczos3, rfFastLinear};

// A failure label with the filter's number and the size change, in the form "filter N, 13 x 11 ->
// 6 x 5".
std::string Describe(TResampleFilter filter, int w, int h, int ow, int oh) {
    return "filter " + std::to_string(int(filter)) + ", " + std::to_string(w) + " x " +
           std::to_string(h) + " -> " + std::to_string(ow) + " x " + std::to_string(oh);
}

TImageBitmap Filled(int width, int height, TRgba colour, TPixelFormat format) {
    TImageBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.SetPixel(x, y, colour);
        }
    }
    return bitmap;
}

// Pseudo-random channel values within [low, low + span).
TImageBitmap Noise(int width, int height, TPixelFormat format, int low, int span,
                   std::uint32_t seed) {
    TImageBitmap bitmap(width, height, format);
    // A linear congruential step for every byte SizeBytes counts, so the same seed always rebuilds
    // the same picture.
    for (std::size_t i = 0; i < bitmap.SizeBytes(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Shifting right by 8 drops the low bits, which repeat with the shortest periods, before
        // the modulo; with low 64 and span 128 each byte lands in 64..191.
        bitmap.Data()[i] = std::uint8_t(low + (seed >> 8) % std::uint32_t(span));
    }
    return bitmap;
}

// ---- An independent reference: the filters as a plain two-dimensional weighted sum in double
// precision, straight from their definitions, with no fixed point, no separate passes and no
// pre-shrink.

double ReferenceLanczos3(double x) {
    // The kernel is even, so only the distance matters, and it is zero from 3 outwards.
    x = std::fabs(x);
    if (x >= 3.0)
        return 0.0;
    // The formula below is 0/0 at the centre, where its limit is 1.
    if (x < 1e-12)
        return 1.0;
    const double pi = std::numbers::pi;
    // sin(pi x)/(pi x) times the wider window sin(pi x/3)/(pi x/3), folded into one expression.
    return 3.0 * std::sin(pi * x) * std::sin(pi * x / 3.0) / (pi * pi * x * x);
}

// 1 at the centre, falling linearly to 0 at distance 1; for example 0.25 at 0.75.
double ReferenceTent(double x) {
    return std::max(0.0, 1.0 - std::fabs(x));
}

// A kernel, the distance beyond which it is zero, and whether it widens when the picture is
// reduced.
struct ReferenceFilter {
    double (*kernel)(double);
    double radius;
    bool widens;  // the kernel is stretched by the reduction factor
};

// Nearest sampling has no entry of its own and falls to the default; only the three smoothing
// filters are ever compared with the reference.
ReferenceFilter ReferenceFor(TResampleFilter filter) {
    switch (filter) {
        case rfLanczos3:
            return {ReferenceLanczos3, 3.0, true};
        case rfTriangle:
            return {ReferenceTent, 1.0, true};
        default:
            return {ReferenceTent, 1.0, false};  // fast linear: interpolation, never widened
    }
}

// (source index, normalised weight) pairs of output sample i, edges clamped.
std::vector<std::pair<int, double>> ReferenceTaps(const ReferenceFilter& f, int in, int out,
                                                  int i) {
    // Output sample i covers scale source pixels; its centre in source coordinates, e.g. in 13,
    // out 6, i 0: scale 2.1667, centre 0.5833.
    const double scale = double(in) / out;
    // When reducing, the kernel is stretched to span every source pixel that folds into one output
    // pixel; enlarging leaves it at its own width.
    const double stretch = f.widens ? std::max(1.0, scale) : 1.0;
    const double centre = (i + 0.5) * scale - 0.5;
    std::vector<std::pair<int, double>> taps;
    double sum = 0;
    // The range reaches one index past the support on each side so rounding loses no tap with
    // weight; e.g. triangle, 13 -> 6, i 0: reach 2.1667, j runs from -3 to 4, and zero weights are
    // dropped below.
    for (int j = int(std::floor(centre - f.radius * stretch)) - 1;
         j <= int(std::ceil(centre + f.radius * stretch)) + 1; ++j) {
        const double w = f.kernel((j - centre) / stretch);
        if (w != 0.0) {
            // Taps beyond the image repeat the edge pixel, so one index may appear several times,
            // each time with its own weight.
            taps.emplace_back(std::clamp(j, 0, in - 1), w);
            sum += w;
        }
    }
    // Dividing by the sum makes the weights add to 1, so a flat picture maps to itself even where
    // the kernel runs off the edge.
    for (auto& tap : taps)
        tap.second /= sum;
    return taps;
}

// The largest difference between `result` and the reference over every pixel and channel.
int LargestDifferenceFromReference(const TImageBitmap& source, const TImageBitmap& result,
                                   TResampleFilter filter) {
    const ReferenceFilter f = ReferenceFor(filter);
    int largest = 0;
    for (int y = 0; y < result.Height(); ++y) {
        // Row taps depend only on y and are found once per output row; column taps are rebuilt for
        // every x.
        const auto rows = ReferenceTaps(f, source.Height(), result.Height(), y);
        for (int x = 0; x < result.Width(); ++x) {
            const auto columns = ReferenceTaps(f, source.Width(), result.Width(), x);
            for (int c = 0; c < source.Channels(); ++c) {
                double value = 0;
                for (const auto& [sy, wy] : rows) {
                    for (const auto& [sx, wx] : columns) {
                        // The separable kernel applied as one two-dimensional sum, with weight wy
                        // * wx for each source pixel.
                        value += wy * wx * source.Row(sy)[sx * source.Channels() + c];
                    }
                }
                // Rounded to the nearest level and clipped to 0..255, the range an output byte can
                // hold.
                const int expected = int(std::clamp(std::lround(value), 0L, 255L));
                const int got = result.Row(y)[x * result.Channels() + c];
                largest = std::max(largest, std::abs(got - expected));
            }
        }
    }
    return largest;
}

TEST(ResampleTest, SmoothingFiltersMatchTheReferenceOnNoise) {
    // Values in 64..191 keep the overshoot of Lanczos3 inside 0..255, where it is not clipped.
    const std::tuple<int, int, int, int> sizes[] = {
        {13, 11, 6, 5},  // reduce both ways
        {7, 5, 17, 12},  // enlarge both ways
        {20, 3, 9, 7},   // reduce across, enlarge down
        {9, 16, 9, 7},   // one axis only
        {5, 4, 5, 4},    // same size
        {1, 6, 4, 3},    // a single column
        {26, 19, 9, 7},  // reduce by nearly 3, the largest reduction without a pre-shrink
    };
    // rfNone is left out because the reference has no nearest sampling; one level of difference
    // allows for rounding inside Resample.
    for (TResampleFilter filter : {rfLanczos3, rfTriangle, rfFastLinear}) {
        for (const auto& [w, h, ow, oh] : sizes) {
            const TImageBitmap source = Noise(w, h, TPixelFormat::Rgb24, 64, 128, 7);
            const TImageBitmap result = Resample(source, ow, oh, filter);
            ASSERT_EQ(result.Width(), ow);
            ASSERT_EQ(result.Height(), oh);
            EXPECT_LE(LargestDifferenceFromReference(source, result, filter), 1)
                << Describe(filter, w, h, ow, oh);
        }
    }
}

TEST(ResampleTest, LargeReductionsStayCloseToTheReference) {
    // Large reductions average blocks of pixels before filtering; on photo-like content (smooth
    // shading with edges softened by the lens) the result stays within a few levels of the
    // filter applied directly, and a pixel placed off by half a block would show as far more.
    const std::tuple<int, int, int, int> sizes[] = {
        {600, 450, 40, 30},  // blocks of 5 x 5
        {601, 449, 40, 31},  // blocks that do not divide the sides
        {960, 40, 30, 40},   // blocks along one side only
    };
    // Only the two filters that widen when reducing are compared here.
    for (TResampleFilter filter : {rfLanczos3, rfTriangle}) {
        for (const auto& [w, h, ow, oh] : sizes) {
            TImageBitmap source(w, h, TPixelFormat::Rgb24);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // wave lies in -1..1, so red spans 38..218, while green and blue climb from 30
                    // to at most 219 across and down: smooth shading with no clipping.
                    const double wave = std::sin(x / 23.0) * std::cos(y / 17.0);
                    source.SetPixel(
                        x, y,
                        TRgba{std::uint8_t(128 + 90 * wave), std::uint8_t(30 + 190 * x / w),
                              std::uint8_t(30 + 190 * y / h)});
                }
            }
            const TImageBitmap result = Resample(source, ow, oh, filter);
            EXPECT_LE(LargestDifferenceFromReference(source, result, filter), 2)
                << Describe(filter, w, h, ow, oh);
        }
    }
}

TEST(ResampleTest, FlatColourStaysExactlyFlat) {
    // 128 -> 1: rounding the triangle's weights one by one misses their sum by 64 units.
    const std::tuple<int, int, int, int> sizes[] = {
        {1, 1, 5, 3},     {7, 5, 3, 2},   {300, 200, 7, 5}, {301, 199, 13, -1}, {5, 5, 5, 9},
        {10, 10, 10, 10}, {3, 400, 2, 9}, {2, 2, 600, 1},   {20000, 1, 1, 1},   {128, 1, 1, 1},
    };
    // A colour with zero alpha must still come back with its red, green and blue exactly as given.
    const std::pair<TRgba, TPixelFormat> colours[] = {
        {TRgba{0, 0, 0, 255}, TPixelFormat::Rgb24},
        {TRgba{255, 255, 255, 255}, TPixelFormat::Rgb24},
        {TRgba{17, 200, 99, 255}, TPixelFormat::Rgb24},
        {TRgba{17, 200, 99, 128}, TPixelFormat::Rgba32},
        {TRgba{255, 1, 254, 0}, TPixelFormat::Rgba32},
        {TRgba{3, 250, 77, 255}, TPixelFormat::Rgba32},
    };
    // Every filter, size and colour must return the colour exactly in every channel, and in the
    // source's format; -1 sides follow the aspect ratio, and 20000 -> 1 is a far larger reduction
    // than any compared with the reference.
    for (TResampleFilter filter : kAllFilters) {
        for (const auto& [w, h, ow, oh] : sizes) {
            for (const auto& [colour, format] : colours) {
                const TImageBitmap result = Resample(Filled(w, h, colour, format), ow, oh, filter);
                ASSERT_FALSE(result.Empty());
                EXPECT_EQ(result.Format(), format);
                int wrong = 0;
                for (int y = 0; y < result.Height(); ++y) {
                    for (int x = 0; x < result.Width(); ++x) {
                        // Mismatches are counted rather than asserted one by one, so each size and
                        // colour gives at most one failure line.
                        wrong += result.PixelAt(x, y) != colour;
                    }
                }
                EXPECT_EQ(wrong, 0)
                    << Describe(filter, w, h, ow, oh) << ", colour " << int(colour.r) << " "
                    << int(colour.g) << " " << int(colour.b) << " " << int(colour.a);
            }
        }
    }
}

TEST(ResampleTest, NearestTakesThePixelUnderEachCentre) {
    const TImageBitmap source = Noise(7, 5, TPixelFormat::Rgba32, 0, 256, 3);
    const std::pair<int, int> sizes[] = {{3, 2}, {7, 5}, {14, 10}, {20, 3}, {1, 1}, {6, 4}};
    for (const auto& [ow, oh] : sizes) {
        const TImageBitmap result = Resample(source, ow, oh, rfNone);
        ASSERT_EQ(result.Width(), ow);
        ASSERT_EQ(result.Height(), oh);
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                // The output centre mapped back onto the 7 x 5 source and floored: ow 3, x 1 gives
                // 1.5 * 7 / 3 = 3.5, column 3; ow 14, x 13 gives 6.75, column 6.
                const int sx = int(std::floor((x + 0.5) * 7 / ow));
                const int sy = int(std::floor((y + 0.5) * 5 / oh));
                ASSERT_EQ(result.PixelAt(x, y), source.PixelAt(sx, sy))
                    << Describe(rfNone, 7, 5, ow, oh) << " at " << x << ", " << y;
            }
        }
    }
}

TEST(ResampleTest, NearestShowsOnlyColoursOfThePicture) {
    // As the transparent-colour picker shows a picture: 370 pixels high, the width following.
    const TImageBitmap source = Noise(1000, 740, TPixelFormat::Rgb24, 0, 256, 11);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const TRgba p = source.PixelAt(x, y);
            // Red, green and blue packed into one key.
            colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
        }
    }
    // The -1 width follows the height: 370 / 740 of 1000 is 500.
    const TImageBitmap shown = Resample(source, -1, 370, rfNone);
    ASSERT_EQ(shown.Width(), 500);
    ASSERT_EQ(shown.Height(), 370);
    int foreign = 0;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            const TRgba p = shown.PixelAt(x, y);
            foreign += !colours.count(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
        }
    }
    // Any colour missing from the source would mean nearest sampling mixed pixels.
    EXPECT_EQ(foreign, 0);
}

TEST(ResampleTest, TransparentPixelsDoNotBleedIntoVisibleOnes) {
    // Opaque red beside transparent green: whatever is visible of the result is pure red.
    TImageBitmap source(40, 40, TPixelFormat::Rgba32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            source.SetPixel(x, y, x < 20 ? TRgba{255, 0, 0, 255} : TRgba{0, 255, 0, 0});
        }
    }
    for (TResampleFilter filter : {rfTriangle, rfLanczos3, rfFastLinear}) {
        // A reduction, an enlargement, and a squeeze along one axis only.
        for (auto [ow, oh] : {std::pair{13, 13}, std::pair{57, 57}, std::pair{3, 40}}) {
            const TImageBitmap result = Resample(source, ow, oh, filter);
            int bled = 0;
            int partlyVisible = 0;
            for (int y = 0; y < oh; ++y) {
                for (int x = 0; x < ow; ++x) {
                    const TRgba p = result.PixelAt(x, y);
                    // Only pixels with some alpha are judged; wholly transparent ones may hold any
                    // colour.
                    if (p.a > 0) {
                        bled += p.r != 255 || p.g != 0 || p.b != 0;
                        partlyVisible += p.a < 255;
                    }
                }
            }
            EXPECT_EQ(bled, 0) << Describe(filter, 40, 40, ow, oh);
            // Partly transparent pixels must exist along the boundary, or the test could pass with
            // no mixing at all.
            EXPECT_GT(partlyVisible, 0) << Describe(filter, 40, 40, ow, oh);
        }
    }
}

TEST(ResampleTest, MinusOneKeepsTheAspectRatio) {
    struct Case {
        int w, h, requestW, requestH, expectedW, expectedH;
    } cases[] = {
        {2304, 1728, 120, -1, 120, 90},
        {1728, 2304, -1, 120, 90, 120},
        {1000, 740, -1, 370, 500, 370},
        {1000, 3, 120, -1, 120, 1},  // 0.36 rounds to 0: at least 1
        {4, 2, 3, -1, 3, 2},         // 1.5 rounds half to even: 2
        {4, 6, 3, -1, 3, 4},         // 4.5 rounds half to even: 4
        {3, 7, 2, -1, 2, 5},         // 4.67
        {10, 10, 0, -1, 0, 0},       // a zero side: empty
        {10, 10, 5, 0, 0, 0},
        {5, 5, 40, 30, 40, 30},  // both given: taken as they are
    };
    for (const Case& c : cases) {
        // The first case gives 120 * 1728 / 2304 = 90.
        const TBitmapSize size = ResampledSize(c.w, c.h, c.requestW, c.requestH);
        EXPECT_EQ(size.width, c.expectedW) << c.w << " x " << c.h << " to " << c.requestW;
        EXPECT_EQ(size.height, c.expectedH) << c.w << " x " << c.h << " to " << c.requestW;
    }
    // Resample applies the same size rule, and a zero side gives an empty bitmap rather than an
    // Error.
    const TImageBitmap resampled =
        Resample(Filled(2304, 1728, TRgba{1, 2, 3}, TPixelFormat::Rgb24), 120, -1, rfLanczos3);
    EXPECT_EQ(resampled.Width(), 120);
    EXPECT_EQ(resampled.Height(), 90);
    EXPECT_TRUE(Resample(Filled(4, 4, TRgba{}, TPixelFormat::Rgba32), 0, -1, rfNone).Empty());
}

TEST(ResampleTest, ImpossibleRequestsAreRefused) {
    const TImageBitmap picture = Filled(4, 3, TRgba{9, 9, 9}, TPixelFormat::Rgb24);
    struct Case {
        const char* why;
        int width;
        int height;
        TResampleFilter filter;
    } cases[] = {
        {"both sides follow the other", -1, -1, rfLanczos3},
        {"negative width", -2, 5, rfLanczos3},
        {"negative height", 5, -7, rfNone},
        {"side too long", TImageBitmap::kMaxSide + 1, 1, rfTriangle},
        {"kept aspect too long", 100000, -1, rfNone},
        {"buffer too large", 30000, 30000, rfFastLinear},
        {"unknown filter", 8, 6, TResampleFilter(3)},
    };
    // Each of these must throw; none may return an empty bitmap.
    for (const Case& c : cases) {
        EXPECT_THROW(Resample(picture, c.width, c.height, c.filter), Error) << c.why;
    }
    // A source that is empty, or has a zero side, is refused by every filter even when the
    // requested size is valid.
    for (TResampleFilter filter : kAllFilters) {
        EXPECT_THROW(Resample(TImageBitmap(), 10, 10, filter), Error);
        EXPECT_THROW(Resample(TImageBitmap(0, 5, TPixelFormat::Rgb24), 10, 10, filter), Error);
    }
}

}  // namespace
}  // namespace kn
