#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace kn::test {

// What work run in a forked child did: its exit code, a text it reported and its peak resident
// memory, measured as the benchmarks measure it (what the parent holds does not count, and no
// address-space limit is set, which thread arenas would make brittle).
struct ChildOutcome {
    int exitCode = -1;  // -1: the child did not exit normally
    std::string report;
    double peakMb = 0;
};

// `work` returns the child's exit code and may write a report.
inline ChildOutcome RunInChild(const std::function<int(std::string& report)>& work) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        const int code = work(report);
        ssize_t unused = write(fds[1], report.data(), report.size());
        (void)unused;
        _exit(code);
    }
    close(fds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    outcome.peakMb = usage.ru_maxrss / 1024.0;
    return outcome;
}

}  // namespace kn::test
