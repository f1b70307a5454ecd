#pragma once

// How every benchmark states a figure: ours next to a peer that did the same work on the same
// bytes with the same number of threads in the same run, the ratio, the goal and whether it was
// met. Each figure is printed, and added to the tables that `make bench` prints at its end (the
// file named by KN_BENCH_TABLE, one tab-separated line per figure).
//
// Timed figures come from rounds in which ours and the peer take turns (ours, peer, ours,
// peer ...), so that a slow moment of the machine falls on both alike. The figure is the median
// of the rounds, never the best one, and the range of the rounds' ratios is printed with it. While
// other processes keep more than half the machine's cores busy, no verdict is given: a warning
// stands in its place.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kn::bench {

// The fewest rounds of a timed figure.
inline constexpr int kMinRounds = 7;

// One of several pieces of work timed taking turns: prepare (not timed, may be empty) runs before
// each timing of work.
struct Contender {
    Contender(std::function<void()> work, std::function<void()> prepare = {})
        : work(std::move(work)), prepare(std::move(prepare)) {}
    std::function<void()> work;
    std::function<void()> prepare;
};

// The timings of contenders that took turns, round after round.
struct Rounds {
    std::vector<std::vector<double>> seconds;  // [contender][round]
    // The cores that other processes kept busy, on average over the rounds (all the machine's
    // busy time less that of this process and its children).
    double othersBusyCores = 0;

    double Median(size_t contender) const;
    // Contender a's time over contender b's, round by round.
    std::vector<double> Ratios(size_t a, size_t b) const;
};

// Times the contenders taking turns for `rounds` rounds (at least kMinRounds).
Rounds TakeTurns(const std::vector<Contender>& contenders, int rounds = kMinRounds);

// The same for work that times itself (in a child process of its own, say): each call returns
// the seconds of its timed part.
Rounds TakeTurnsTimed(const std::vector<std::function<double()>>& contenders,
                      int rounds = kMinRounds);

// What a timed ratio compares: ours against a peer (another program or library doing the same
// work), or ours against ourselves (another way of our own code, not a peer: printed in a table
// of its own).
enum class Against { Peer, Ourselves };

// A timed figure: the median time of contender `ours` over that of contender `peer`, at most
// goalRatio, printed with the lowest and highest ratio of one round. The times are printed
// multiplied by scale in unit (per file in microseconds, for one).
struct RatioFigure {
    std::string what;
    std::string peerName;
    double goalRatio = 1;
    Against against = Against::Peer;
    std::string unit = "s";
    double scale = 1;
    size_t ours = 0;
    size_t peer = 1;
};
void ReportRatio(const RatioFigure& figure, const Rounds& rounds);

// A cost of ours against a fixed limit (peak memory, for one): met when below it. `beside` names
// what the same cost was in a related run where there is one (empty: none), shown for
// comparison.
void ReportLimit(const std::string& what, double ours, double limit, const std::string& unit,
                 const std::string& besideName = "", double beside = 0);

// The threads our pools and the peers use on this machine.
unsigned BenchThreads();

}  // namespace kn::bench
