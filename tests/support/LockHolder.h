#pragma once

#include <spawn.h>
#include <sys/types.h>

#include "platform/base/FolderLock.h"

extern char** environ;

namespace kn::test {

// Starts a program (sleep) that holds `lock` as a viewer holds the folders of the stub that
// started it, then lets go of the lock in this process, as a stub that was killed does. Returns
// the program's pid (the caller kills and waits for it), or -1.
inline pid_t StartLockHolder(FolderLock& lock) {
    lock.KeepAcrossExec();
    char program[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {program, seconds, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) != 0)
        pid = -1;
    lock.Release();
    return pid;
}

}  // namespace kn::test
