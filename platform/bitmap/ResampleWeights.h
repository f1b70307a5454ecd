#pragma once

// Weight tables of the separable resampling passes (internal to the bitmap library).

#include <cstdint>
#include <vector>

#include "platform/bitmap/Resample.h"

namespace kn::resample {

// Weights are fixed point with this many fraction bits; the weights of one output sample sum to
// exactly 1 << kWeightBits.
constexpr int kWeightBits = 14;

// For every output sample, the run of input samples it reads and their weights.
struct TWeightTable {
    std::vector<int> first;   // first input sample of output i
    std::vector<int> count;   // number of input samples of output i
    std::vector<int> offset;  // where the weights of output i start in `weights`
    std::vector<std::int16_t> weights;

    int OutputSize() const { return int(first.size()); }
    // The mean number of taps per output sample, for choosing the cheaper pass order.
    double MeanTaps() const;
};

// The weights that map `inputSize` samples onto `outputSize` with a smoothing filter (not
// rfNone). Output sample i is centred on input position (i + 0.5) * scale - 0.5; the scale is
// inputSize / outputSize unless the input was itself reduced from a larger picture by a factor
// that does not divide its size.
TWeightTable MakeWeightTable(int inputSize, int outputSize, double scale, TResampleFilter filter);

// The filter kernels as functions of the distance in input samples at scale 1.
double LanczosKernel(double x);
double TriangleKernel(double x);

}  // namespace kn::resample
