#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include "platform/base/FileIo.h"

namespace kn::test {

// Waits for the child `pid` to end: its exit code, 128 + the signal that ended it, or -1 when
// it cannot be waited for.
inline int WaitExit(pid_t pid) {
    int status = 0;
    if (RetryInterrupted([&] { return waitpid(pid, &status, 0); }) < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace kn::test
