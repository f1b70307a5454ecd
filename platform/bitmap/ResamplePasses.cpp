/*
 * Fixed-point inner loops of resampling. VerticalPass blends whole input rows, HorizontalPass
 * blends pixels along each row, and BoxShrink averages blocks of pixels. For each output sample,
 * the weight table's first, count and offset arrays choose a run of input samples and their
 * weights. The two dispatchers choose a four-channel template instance, and read any other channel
 * count as three bytes per pixel.
 */
#include "platform/bitmap/ResamplePasses.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kn::resample {

namespace {

// Every weighted sum starts at half of one weight unit, so the right shift in ToByte rounds to the
// nearest value instead of truncating.
constexpr std::int32_t kRounding = std::int32_t{1} << (kWeightBits - 1);

inline std::uint8_t ToByte(std::int32_t sum) {
    // The clamp is needed because weights may be negative, as in Lanczos, so a sum can fall below
    // 0 or rise above 255.
    return std::uint8_t(std::clamp(sum >> kWeightBits, 0, 255));
}

template <int Channels>
void HorizontalRows(const TImageBitmap& input, const TWeightTable& columns, TImageBitmap& output) {
    const int outWidth = columns.OutputSize();
    for (int y = 0; y < input.Height(); ++y) {
        const std::uint8_t* in = input.Row(y);
        std::uint8_t* out = output.Row(y);
        for (int x = 0; x < outWidth; ++x, out += Channels) {
            // The table keeps first and count inside the input, so the run of taps never leaves
            // the row.
            const std::uint8_t* p = in + std::size_t(columns.first[x]) * Channels;
            const std::int16_t* w = columns.weights.data() + columns.offset[x];
            const int count = columns.count[x];
            std::int32_t sum[Channels];
            for (int c = 0; c < Channels; ++c) {
                sum[c] = kRounding;
            }
            for (int t = 0; t < count; ++t, p += Channels) {
                for (int c = 0; c < Channels; ++c) {
                    // 16-bit weights times 8-bit samples are accumulated in 32 bits.
                    sum[c] += std::int32_t(w[t]) * p[c];
                }
            }
            for (int c = 0; c < Channels; ++c) {
                out[c] = ToByte(sum[c]);
            }
        }
    }
}

template <int Channels>
void BoxShrinkRows(const TImageBitmap& input, int factorX, int factorY, TImageBitmap& output) {
    const std::size_t inBytes = input.RowBytes();
    // Each column sum holds at most factorY bytes of 255. At the largest factor of 256 that is
    // 65280, which still fits in 16 bits.
    std::vector<std::uint16_t> column(inBytes);
    for (int y = 0; y < output.Height(); ++y) {
        const int top = y * factorY;
        // The last block row may be short. With an input height of 1000 and factorY = 3, output
        // row 333 starts at 999 and adds a single row.
        const int rowCount = std::min(factorY, input.Height() - top);
        // Adding whole rows first keeps this inner loop contiguous, so that it runs as vector
        // code; the sums of a block's columns follow.
        std::fill(column.begin(), column.end(), std::uint16_t{0});
        for (int r = 0; r < rowCount; ++r) {
            const std::uint8_t* __restrict in = input.Row(top + r);
            std::uint16_t* __restrict col = column.data();
            for (std::size_t k = 0; k < inBytes; ++k) {
                col[k] += in[k];
            }
        }
        const std::uint16_t* col = column.data();
        std::uint8_t* out = output.Row(y);
        for (int x = 0; x < output.Width(); ++x, out += Channels) {
            // Because col advances by one pixel per input pixel it adds, the blocks walk the
            // column sums in order. The last block holds only the pixels that are left.
            const int pixels = std::min(factorX, input.Width() - x * factorX);
            std::uint32_t sum[Channels] = {};
            for (int i = 0; i < pixels; ++i, col += Channels) {
                for (int c = 0; c < Channels; ++c) {
                    sum[c] += col[c];
                }
            }
            const std::uint32_t count = std::uint32_t(pixels) * std::uint32_t(rowCount);
            for (int c = 0; c < Channels; ++c) {
                // Adding half the count rounds the average to the nearest value: a three-pixel
                // block with a sum of 10 gives (10 + 1) / 3 = 3.
                out[c] = std::uint8_t((sum[c] + count / 2) / count);
            }
        }
    }
}

}  // namespace

// Each output row is a weighted sum of whole input rows: the inner loops run along contiguous
// memory with one weight, which the compiler turns into vector code. Two input rows are taken
// per step to halve the traffic through the accumulator.
void VerticalPass(const TImageBitmap& input, const TWeightTable& rows, TImageBitmap& output) {
    const std::size_t rowBytes = input.RowBytes();
    // One accumulator per byte of a row, reused for every output row and reset to kRounding before
    // each one.
    std::vector<std::int32_t> sums(rowBytes);
    std::int32_t* sum = sums.data();
    for (int y = 0; y < rows.OutputSize(); ++y) {
        std::fill(sums.begin(), sums.end(), kRounding);
        const std::int16_t* w = rows.weights.data() + rows.offset[y];
        const int count = rows.count[y];
        const int first = rows.first[y];
        int t = 0;
        // With an odd count, for example 5, the pairs start at t = 0 and t = 2 and the step below
        // adds the row at t = 4.
        for (; t + 1 < count; t += 2) {
            const std::uint8_t* __restrict a = input.Row(first + t);
            const std::uint8_t* __restrict b = input.Row(first + t + 1);
            const std::int32_t wa = w[t];
            const std::int32_t wb = w[t + 1];
            for (std::size_t k = 0; k < rowBytes; ++k) {
                sum[k] += wa * a[k] + wb * b[k];
            }
        }
        if (t < count) {
            const std::uint8_t* __restrict a = input.Row(first + t);
            const std::int32_t wa = w[t];
            for (std::size_t k = 0; k < rowBytes; ++k) {
                sum[k] += wa * a[k];
            }
        }
        std::uint8_t* out = output.Row(y);
        for (std::size_t k = 0; k < rowBytes; ++k) {
            out[k] = ToByte(sum[k]);
        }
    }
}

void HorizontalPass(const TImageBitmap& input, const TWeightTable& columns, TImageBitmap& output) {
    if (input.Channels() == 4) {
        HorizontalRows<4>(input, columns, output);
    } else {
        HorizontalRows<3>(input, columns, output);
    }
}

void BoxShrink(const TImageBitmap& input, int factorX, int factorY, TImageBitmap& output) {
    if (input.Channels() == 4) {
        BoxShrinkRows<4>(input, factorX, factorY, output);
    } else {
        BoxShrinkRows<3>(input, factorX, factorY, output);
    }
}

}  // namespace kn::resample
