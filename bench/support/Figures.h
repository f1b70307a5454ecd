#pragma once

// How every benchmark states a figure: ours next to a peer that did the same work on the same
// bytes with the same number of threads in the same run, the ratio, the goal and whether it was
// met. Each figure is printed, and added to the table that `make bench` prints at its end (the
// file named by KN_BENCH_TABLE, one tab-separated line per figure).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kn::bench {

// The shortest of `runs` timings of work, in seconds.
double BestSeconds(int runs, const std::function<void()>& work);

// One of several pieces of work timed taking turns: prepare (not timed, may be empty) runs before
// each timing of work.
struct Contender {
    Contender(std::function<void()> work, std::function<void()> prepare = {})
        : work(std::move(work)), prepare(std::move(prepare)) {}
    std::function<void()> work;
    std::function<void()> prepare;
};

// Times the contenders taking turns, so that a slow moment of the machine does not fall on one
// of them only; each gets the shortest of its `runs` timings, in seconds.
std::vector<double> BestTakingTurns(int runs, const std::vector<Contender>& contenders);

// A time (or any cost where less is better) of ours and the peer's; goal: ours / peer at most
// goalRatio.
void ReportRatio(const std::string& what, double ours, const std::string& peerName, double peer,
                 double goalRatio, const std::string& unit = "s");

// A rate (MB/s, more is better) of ours and the peer's on the same bytes; goal: the time ours
// takes at most goalRatio of the peer's, that is peer / ours at most goalRatio.
void ReportRate(const std::string& what, double ours, const std::string& peerName, double peer,
                double goalRatio);

// A cost of ours against a fixed limit (peak memory, for one): met when below it. The peer
// column names what the same work took in the peer where there is one (0: none).
void ReportLimit(const std::string& what, double ours, double limit, const std::string& unit,
                 const std::string& peerName = "", double peer = 0);

// The threads our pools and the peers use on this machine.
unsigned BenchThreads();

}  // namespace kn::bench
