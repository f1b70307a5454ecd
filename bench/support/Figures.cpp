#include "bench/support/Figures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kn::bench {
namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.3f", value);
    return text;
}

// The program's name, for the table's first column.
std::string BenchName() {
    std::string name = program_invocation_short_name;
    return name.rfind("bench_", 0) == 0 ? name.substr(6) : name;
}

void AddToTable(const std::string& what, const std::string& ours, const std::string& peer,
                const std::string& ratio, const std::string& goal, bool met) {
    const char* table = std::getenv("KN_BENCH_TABLE");
    if (table == nullptr || *table == '\0') {
        return;
    }
    if (FILE* out = std::fopen(table, "a")) {
        std::fprintf(out, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", BenchName().c_str(), what.c_str(),
                     ours.c_str(), peer.c_str(), ratio.c_str(), goal.c_str(),
                     met ? "met" : "MISSED");
        std::fclose(out);
    }
}

}  // namespace

double BestSeconds(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        best = std::min(best, Seconds(work));
    }
    return best;
}

std::vector<double> BestTakingTurns(int runs, const std::vector<Contender>& contenders) {
    std::vector<double> best(contenders.size(), 1e30);
    for (int i = 0; i < runs; ++i) {
        for (size_t c = 0; c < contenders.size(); ++c) {
            if (contenders[c].prepare) {
                contenders[c].prepare();
            }
            best[c] = std::min(best[c], Seconds(contenders[c].work));
        }
    }
    return best;
}

void ReportRatio(const std::string& what, double ours, const std::string& peerName, double peer,
                 double goalRatio, const std::string& unit) {
    const double ratio = ours / peer;
    const bool met = ratio <= goalRatio;
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.2f", goalRatio);
    std::printf("  %s: ours %s %s, %s %s %s, ratio %.2f, goal %s: %s\n", what.c_str(),
                Number(ours).c_str(), unit.c_str(), peerName.c_str(), Number(peer).c_str(),
                unit.c_str(), ratio, goal, met ? "met" : "MISSED");
    std::fflush(stdout);
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    AddToTable(what, Number(ours) + " " + unit, peerName + " " + Number(peer) + " " + unit,
               ratioText, goal, met);
}

void ReportRate(const std::string& what, double ours, const std::string& peerName, double peer,
                double goalRatio) {
    const double ratio = peer / ours;
    const bool met = ratio <= goalRatio;
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.2f", goalRatio);
    std::printf("  %s: ours %s MB/s, %s %s MB/s, time ratio %.2f, goal %s: %s\n", what.c_str(),
                Number(ours).c_str(), peerName.c_str(), Number(peer).c_str(), ratio, goal,
                met ? "met" : "MISSED");
    std::fflush(stdout);
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    AddToTable(what, Number(ours) + " MB/s", peerName + " " + Number(peer) + " MB/s", ratioText,
               goal, met);
}

void ReportLimit(const std::string& what, double ours, double limit, const std::string& unit,
                 const std::string& peerName, double peer) {
    const bool met = ours < limit;
    const std::string peerText =
        peerName.empty() ? "-" : peerName + " " + Number(peer) + " " + unit;
    std::printf("  %s: ours %s %s%s, goal < %s %s: %s\n", what.c_str(), Number(ours).c_str(),
                unit.c_str(), peerName.empty() ? "" : (", " + peerText).c_str(),
                Number(limit).c_str(), unit.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
    AddToTable(what, Number(ours) + " " + unit, peerText,
               peerName.empty() ? "-" : Number(ours / peer), "< " + Number(limit) + " " + unit,
               met);
}

unsigned BenchThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

}  // namespace kn::bench
