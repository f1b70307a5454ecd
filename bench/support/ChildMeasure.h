#pragma once

#include <functional>

namespace kn::bench {

// Wall time and peak resident memory of work run in a forked child, so that what the parent
// already holds does not count. Exits the benchmark when the child fails.
struct ChildMeasure {
    double seconds;
    double peakMb;
};

ChildMeasure MeasureInChild(const std::function<void()>& work);

inline double ChildPeakMb(const std::function<void()>& work) {
    return MeasureInChild(work).peakMb;
}

}  // namespace kn::bench
