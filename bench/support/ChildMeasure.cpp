/*
 * Forks a child that runs the work and exits, then waits with wait4 so the rusage covers that
 * child alone. It returns the wall time, counted from before the fork, together with the child's
 * peak resident size.
 */
#include "bench/support/ChildMeasure.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kn::bench {

ChildMeasure MeasureInChild(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the measured child failed\n");
        std::exit(1);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes, so 512000 / 1024 = 500 MB.
    return {seconds, usage.ru_maxrss / 1024.0};
}

}  // namespace kn::bench
