#include "stub/ViewerProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"

extern char** environ;

namespace kn {
namespace {

constexpr int kPassedSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t PassedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kPassedSignals)
        sigaddset(&set, sig);
    return set;
}

// The stub's environment with KELVO_NOTEBOOK_STAGING (re)set.
std::vector<std::string> ViewerEnvironment(const std::string& stagingFolder) {
    const std::string key = std::string(kStagingVariable) + "=";
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::string_view(*e).substr(0, key.size()) != key)
            env.emplace_back(*e);
    }
    env.push_back(key + stagingFolder);
    return env;
}

class SpawnAttributes {
public:
    explicit SpawnAttributes(const sigset_t& mask) {
        posix_spawnattr_init(&attr_);
        // The passed-on signals keep the action the stub was started with (a viewer started
        // under nohup ignores SIGHUP too); an ignored SIGCHLD is not handed on.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGCHLD);
        posix_spawnattr_setsigmask(&attr_, &mask);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* Get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

sigset_t BlockStubSignals() {
    sigset_t block = PassedSignals();
    sigaddset(&block, SIGCHLD);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &block, &before);
    return before;
}

int TakePendingSignal() {
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return 0;
    for (int sig : kPassedSignals) {
        if (sigismember(&pending, sig)) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            int taken;
            sigwait(&one, &taken);
            return sig;
        }
    }
    return 0;
}

int RunViewer(const std::string& program, const std::string& stagingFolder,
              const sigset_t& viewerMask) {
    std::vector<std::string> env = ViewerEnvironment(stagingFolder);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};

    SpawnAttributes attributes(viewerMask);
    pid_t pid;
    const int err =
        posix_spawn(&pid, program.c_str(), nullptr, attributes.Get(), argv, envp.data());
    if (err != 0)
        ThrowSystemError("Cannot start the viewer", program, err);

    sigset_t wanted = PassedSignals();
    sigaddset(&wanted, SIGCHLD);
    for (;;) {
        const int sig = sigwaitinfo(&wanted, nullptr);
        if (sig < 0)
            continue;  // EINTR
        if (sig != SIGCHLD) {
            kill(pid, sig);
            continue;
        }
        int status;
        pid_t done;
        do {
            done = waitpid(pid, &status, WNOHANG);
        } while (done < 0 && errno == EINTR);
        if (done == pid)
            return ExitCodeOf(status);
        if (done < 0)
            ThrowSystemError("Cannot wait for the viewer", program, errno);
    }
}

}  // namespace kn
