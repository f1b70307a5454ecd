#include "platform/bitmap/ResampleWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kn::resample {

namespace {

struct TFilterShape {
    double radius;           // the kernel is zero from this distance on
    bool widenWhenReducing;  // stretch the kernel by the reduction factor
    double (*kernel)(double);
};

TFilterShape ShapeOf(TResampleFilter filter) {
    switch (filter) {
        case rfLanczos3:
            return {3.0, true, LanczosKernel};
        case rfFastLinear:
            return {1.0, false, TriangleKernel};
        case rfTriangle:
        default:
            return {1.0, true, TriangleKernel};
    }
}

double Sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

}  // namespace

double LanczosKernel(double x) {
    x = std::fabs(x);
    return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

double TriangleKernel(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double TWeightTable::MeanTaps() const {
    return first.empty() ? 0.0 : double(weights.size()) / double(first.size());
}

TWeightTable MakeWeightTable(int inputSize, int outputSize, double scale, TResampleFilter filter) {
    const TFilterShape shape = ShapeOf(filter);
    const double stretch = shape.widenWhenReducing ? std::max(scale, 1.0) : 1.0;
    const double support = shape.radius * stretch;

    TWeightTable table;
    table.first.reserve(outputSize);
    table.count.reserve(outputSize);
    table.offset.reserve(outputSize);
    std::vector<double> exact;
    std::vector<int> fixed;
    for (int i = 0; i < outputSize; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int left = int(std::floor(centre - support)) + 1;
        const int right = int(std::ceil(centre + support)) - 1;
        // Taps beyond an edge read the edge sample: their weight is added to it, which keeps
        // the run of input samples contiguous and inside the input.
        const int first = std::clamp(left, 0, inputSize - 1);
        const int last = std::clamp(right, 0, inputSize - 1);
        exact.assign(std::size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int j = left; j <= right; ++j) {
            const double w = shape.kernel((j - centre) / stretch);
            exact[std::size_t(std::clamp(j, 0, inputSize - 1) - first)] += w;
            sum += w;
        }
        // The fixed-point weights are rounded one by one; what the rounding lost or gained goes
        // to the largest weight, so that they sum to one exactly.
        fixed.resize(exact.size());
        int fixedSum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < exact.size(); ++k) {
            fixed[k] = int(std::lround(exact[k] / sum * (1 << kWeightBits)));
            fixedSum += fixed[k];
            if (fixed[k] > fixed[largest]) {
                largest = k;
            }
        }
        fixed[largest] += (1 << kWeightBits) - fixedSum;
        // Zero weights at both ends cost time and add nothing.
        std::size_t begin = 0;
        std::size_t end = fixed.size();
        while (begin + 1 < end && fixed[begin] == 0) {
            ++begin;
        }
        while (end - 1 > begin && fixed[end - 1] == 0) {
            --end;
        }
        table.first.push_back(first + int(begin));
        table.count.push_back(int(end - begin));
        table.offset.push_back(int(table.weights.size()));
        for (std::size_t k = begin; k < end; ++k) {
            table.weights.push_back(std::int16_t(fixed[k]));
        }
    }
    return table;
}

}  // namespace kn::resample
