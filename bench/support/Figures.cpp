/*
 * Times contenders taking turns and prints each figure with its verdict, also appending a
 * tab-separated line to the file named by KN_BENCH_TABLE. TakeTurns wraps each Contender's prepare
 * and work into a self-timed call for TakeTurnsTimed. TakeTurnsTimed runs every contender once per
 * round, in the given order, and measures how much of the machine other processes used over all
 * the rounds. ReportRatio takes medians and per-round ratios from the resulting Rounds, and
 * withholds the verdict when others kept more than half of BenchThreads busy. ReportLimit compares
 * a single cost with a fixed limit.
 */
#include "bench/support/Figures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace kn::bench {
namespace {

// Every benchmark decodes through the decode helper of its own build, unless the environment
// names another.
[[maybe_unused]] const bool kDecodeHelperSet =
    setenv("KN_DECODE_HELPER", KN_BENCH_DECODE_HELPER, 0) == 0;

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Number(double value) {
    char text[32];
    // Fewer decimals for larger values: 123.4 prints "123", 45.67 prints "45.7" and 0.01234 prints
    // "0.012".
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.3f", value);
    return text;
}

std::string Ratio(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double MedianOf(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // Values come by value, so sorting leaves the caller's order alone. An even count averages the
    // two middle values: {1, 3, 4, 9} gives (3 + 4) / 2 = 3.5.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The busy time of all the machine's cores since it started, in seconds.
double MachineBusySeconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
                       steal = 0;
    // The first line of /proc/stat sums all cores as "cpu" followed by tick counts. Idle and
    // iowait are read only to reach the later fields and stay out of the sum.
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    // A missing file or an unexpected first word gives 0.
    if (cpu != "cpu") {
        return 0;
    }
    // Ticks become seconds through the clock-tick rate: 2500 ticks at 100 per second is 25 s.
    return static_cast<double>(user + nice + system + irq + softirq + steal) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The processor time of this process and of the children it has waited for, in seconds.
double OwnBusySeconds() {
    double total = 0;
    // RUSAGE_CHILDREN counts only children already waited for, such as those MeasureInChild reaps,
    // so a child's time enters once it has ended.
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage usage {};
        getrusage(who, &usage);
        // User plus system time; whole seconds and microseconds are added separately.
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// The first number of /proc/loadavg, or 0 when the file cannot be read; it appears only in the
// no-verdict warning.
double OneMinuteLoad() {
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    return load;
}

// The program's name, for the tables' first column.
std::string BenchName() {
    std::string name = program_invocation_short_name;
    // A leading "bench_" is dropped, so "bench_unpack" becomes "unpack"; other names stay as they
    // are.
    return name.rfind("bench_", 0) == 0 ? name.substr(6) : name;
}

// One line of a table: its kind ("peer", "ourselves" or "limit") first.
void AddToTable(const std::string& kind, const std::vector<std::string>& columns) {
    const char* table = std::getenv("KN_BENCH_TABLE");
    // Without KN_BENCH_TABLE, or with it empty, figures are only printed.
    if (table == nullptr || *table == '\0') {
        return;
    }
    // The file is opened in append mode and closed again for each line, so every benchmark's
    // figures gather in one file; a file that cannot be opened is passed over.
    if (FILE* out = std::fopen(table, "a")) {
        std::fprintf(out, "%s\t%s", kind.c_str(), BenchName().c_str());
        for (const std::string& column : columns) {
            std::fprintf(out, "\t%s", column.c_str());
        }
        std::fprintf(out, "\n");
        std::fclose(out);
    }
}

}  // namespace

double Rounds::Median(size_t contender) const {
    return MedianOf(seconds.at(contender));
}

std::vector<double> Rounds::Ratios(size_t a, size_t b) const {
    std::vector<double> ratios;
    // Pairs round r of each contender; the shorter list bounds the count.
    for (size_t r = 0; r < seconds.at(a).size() && r < seconds.at(b).size(); ++r) {
        ratios.push_back(seconds[a][r] / seconds[b][r]);
    }
    return ratios;
}

Rounds TakeTurnsTimed(const std::vector<std::function<double()>>& contenders, int rounds) {
    // Fewer rounds than kMinRounds are raised to it.
    rounds = std::max(rounds, kMinRounds);
    Rounds result;
    result.seconds.assign(contenders.size(), {});
    // Busy times are sampled before the first round and after the last, so the share used by
    // others is an average over all rounds.
    const double machineBefore = MachineBusySeconds();
    const double ownBefore = OwnBusySeconds();
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (size_t c = 0; c < contenders.size(); ++c) {
            result.seconds[c].push_back(contenders[c]());
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Machine busy time less our own: a machine delta of 40 s and ours of 10 s over 5 s of wall
    // time gives 30 / 5 = 6 busy cores.
    const double others = (MachineBusySeconds() - machineBefore) - (OwnBusySeconds() - ownBefore);
    // A negative difference is clamped to 0, and zero wall time gives 0.
    result.othersBusyCores = wall > 0 ? std::max(0.0, others / wall) : 0;
    return result;
}

Rounds TakeTurns(const std::vector<Contender>& contenders, int rounds) {
    std::vector<std::function<double()>> timed;
    for (const Contender& contender : contenders) {
        // The contender is captured by reference, so the vector must outlive the call; prepare
        // runs outside the timed Seconds call.
        timed.push_back([&contender] {
            if (contender.prepare) {
                contender.prepare();
            }
            return Seconds(contender.work);
        });
    }
    return TakeTurnsTimed(timed, rounds);
}

void ReportRatio(const RatioFigure& figure, const Rounds& rounds) {
    // Medians are taken per contender and then scaled, so the ratio is one of medians, not the
    // median of the rounds' ratios.
    const double ours = rounds.Median(figure.ours) * figure.scale;
    const double peer = rounds.Median(figure.peer) * figure.scale;
    const double ratio = ours / peer;
    const std::vector<double> ratios = rounds.Ratios(figure.ours, figure.peer);
    // The lowest and highest per-round ratio are unscaled, since scale cancels out in a ratio.
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    const std::string range = Ratio(*low) + "-" + Ratio(*high);
    const std::string goal = "<= " + Ratio(figure.goalRatio);
    const double cores = BenchThreads();
    std::string verdict = ratio <= figure.goalRatio ? "met" : "MISSED";
    // With 8 cores, others keeping more than 4 of them busy replaces the verdict with a warning.
    if (rounds.othersBusyCores > cores / 2) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "no verdict: other work kept %.1f of %.0f cores busy (load average %.1f)",
                      rounds.othersBusyCores, cores, OneMinuteLoad());
        verdict = text;
    }
    std::printf(
        "  %s: ours %s %s, %s %s %s (medians of %zu rounds), ratio %.2f (rounds' ratios %s), "
        "goal %s: %s\n",
        figure.what.c_str(), Number(ours).c_str(), figure.unit.c_str(), figure.peerName.c_str(),
        Number(peer).c_str(), figure.unit.c_str(), ratios.size(), ratio, range.c_str(),
        goal.c_str(), verdict.c_str());
    std::fflush(stdout);
    // The kind picks the table, so comparisons against ourselves land in a table of their own.
    AddToTable(figure.against == Against::Peer ? "peer" : "ourselves",
               {figure.what, Number(ours) + " " + figure.unit,
                figure.peerName + " " + Number(peer) + " " + figure.unit, Ratio(ratio), range, goal,
                verdict});
}

void ReportLimit(const std::string& what, double ours, double limit, const std::string& unit,
                 const std::string& besideName, double beside) {
    // Strictly below: a value equal to the limit counts as missed.
    const bool met = ours < limit;
    // Without besideName the table gets "-" and the printed line has no parenthesis.
    const std::string besideText =
        besideName.empty() ? "-" : besideName + " " + Number(beside) + " " + unit;
    std::printf("  %s: ours %s %s%s, goal < %s %s: %s\n", what.c_str(), Number(ours).c_str(),
                unit.c_str(), besideName.empty() ? "" : (" (" + besideText + ")").c_str(),
                Number(limit).c_str(), unit.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
    AddToTable("limit", {what, Number(ours) + " " + unit, besideText,
                         "< " + Number(limit) + " " + unit, met ? "met" : "MISSED"});
}

unsigned BenchThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell; 1 is used then.
    return n == 0 ? 1 : n;
}

}  // namespace kn::bench
