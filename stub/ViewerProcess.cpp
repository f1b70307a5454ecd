/*
 * Starts the viewer and passes the stub's stop signals on to it. BlockStubSignals blocks SIGTERM,
 * SIGINT, SIGHUP and SIGCHLD in the stub and returns the mask from before. RunViewer hands that
 * earlier mask to the viewer through SpawnAttributes. WaitChildOrSignal then takes the blocked
 * signals synchronously, so BlockStubSignals must run before any wait. ViewerEnvironment builds
 * the viewer's environment: the stub's variables replace inherited ones of the same name, and the
 * user's earlier values are kept under kUserValuePrefix.
 */
#include "stub/ViewerProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"

extern char** environ;

namespace kn {
namespace {

// The signals passed on to the viewer; SIGCHLD is added separately wherever a wait needs it.
constexpr int kPassedSignals[] = {SIGTERM, SIGINT, SIGHUP};

class SpawnAttributes {
public:
    // mask is the viewer's starting signal mask; the stub passes the one it had before
    // BlockStubSignals, so the viewer does not inherit the stub's blocking.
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

// Turns a waitpid status into a shell-style code: an exit status stays as it is, a killing signal
// becomes 128 plus its number (SIGTERM, 15, gives 143), and anything else becomes 1.
int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

// For key "PATH", "PATH=/bin" matches, but "PATHS=x" and a bare "PATH" do not.
bool HasKey(std::string_view entry, std::string_view key) {
    return entry.size() > key.size() && entry.substr(0, key.size()) == key &&
           entry[key.size()] == '=';
}

}  // namespace

sigset_t PassedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kPassedSignals)
        sigaddset(&set, sig);
    return set;
}

// Returns 0 once pid has ended, with status filled in. Returns -1 when waitpid fails, or the
// number of a passed signal that came first. A SIGCHLD from some other child only loops back to
// the WNOHANG check.
int WaitChildOrSignal(pid_t pid, int& status) {
    sigset_t wanted = PassedSignals();
    sigaddset(&wanted, SIGCHLD);
    for (;;) {
        // A child that ended before the wait began left its SIGCHLD pending: it is taken here.
        const pid_t done = RetryInterrupted([&] { return waitpid(pid, &status, WNOHANG); });
        if (done == pid)
            return 0;
        if (done < 0)
            return -1;
        // Interruption is its only failure with these arguments.
        const int sig = RetryInterrupted([&] { return sigwaitinfo(&wanted, nullptr); });
        if (sig != SIGCHLD)
            return sig;
    }
}

// The viewer gets the staging folder, the pipe's number when shownFd is 0 or more, and the
// runtime's paths when a runtime folder is given. Each runtime variable the user had set is also
// kept as kUserValuePrefix plus its name.
std::vector<std::string> ViewerEnvironment(const std::string& stagingFolder,
                                           const std::string& runtimeFolder, int shownFd) {
    std::vector<std::string> set{std::string(kStagingVariable) + "=" + stagingFolder};
    if (shownFd >= 0)
        set.push_back(std::string(kShownVariable) + "=" + std::to_string(shownFd));
    if (!runtimeFolder.empty()) {
        set.push_back(std::string(kRuntimeVariable) + "=" + runtimeFolder);
        const std::string values[] = {JoinPath(runtimeFolder, "lib"),
                                      JoinPath(runtimeFolder, "plugins"),
                                      JoinPath(runtimeFolder, "plugins/platforms"),
                                      JoinPath(runtimeFolder, "fonts/fonts.conf"),
                                      JoinPath(runtimeFolder, "magick"),
                                      JoinPath(runtimeFolder, "magick")};
        static_assert(std::size(values) == std::size(kRuntimeVariables));
        for (size_t i = 0; i < std::size(kRuntimeVariables); ++i) {
            const char* name = kRuntimeVariables[i];
            std::string value = values[i];
            if (const char* user = std::getenv(name)) {
                set.push_back(std::string(kUserValuePrefix) + name + "=" + user);
                // The user's own libraries come after the runtime's.
                if (name == std::string_view("LD_LIBRARY_PATH") && *user)
                    value += std::string(":") + user;
            }
            set.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<std::string> env;
    // An inherited entry is dropped when it starts with kUserValuePrefix or has a name the stub
    // sets; the stub's entries are appended after the rest.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = entry.substr(0, std::strlen(kUserValuePrefix)) == kUserValuePrefix;
        for (const std::string& s : set)
            replaced = replaced || HasKey(entry, std::string_view(s).substr(0, s.find('=')));
        if (!replaced)
            env.emplace_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// The returned mask is what the viewer is started with.
sigset_t BlockStubSignals() {
    sigset_t block = PassedSignals();
    sigaddset(&block, SIGCHLD);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &block, &before);
    return before;
}

// Takes at most one pending passed signal, checked in the order SIGTERM, SIGINT, SIGHUP, so that a
// later wait does not see it again; returns 0 when none is pending.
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

int RunViewer(const std::string& program, const std::vector<std::string>& env, int errorsFd,
              const sigset_t& viewerMask) {
    // These copies own the strings that envp and argv point into, so they must live until
    // posix_spawn has run.
    std::vector<std::string> entries = env;
    std::vector<char*> envp;
    for (std::string& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};

    SpawnAttributes attributes(viewerMask);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errorsFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorsFd, 2);
    pid_t pid;
    const int err =
        posix_spawn(&pid, program.c_str(), &actions, attributes.Get(), argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        ThrowSystemError("Cannot start the viewer", program, err);

    for (;;) {
        int status = 0;
        const int sig = WaitChildOrSignal(pid, status);
        if (sig == 0)
            return ExitCodeOf(status);
        if (sig < 0)
            ThrowSystemError("Cannot wait for the viewer", program, errno);
        // The signal goes on to the viewer and the wait continues; the stub returns only the
        // viewer's own exit code.
        kill(pid, sig);
    }
}

}  // namespace kn
