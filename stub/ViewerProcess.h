#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace kn {

// The signals the stub passes on to the viewer: SIGTERM, SIGINT and SIGHUP.
sigset_t PassedSignals();

// Waits, with the passed-on signals and SIGCHLD blocked, until the child pid ends (0, its status
// in status) or a passed-on signal arrives (that signal, taken off the queue); -1 with errno set
// when the child cannot be waited for.
int WaitChildOrSignal(pid_t pid, int& status);

// Blocks the passed-on signals and SIGCHLD in the calling thread, so that from now on they wait
// for RunViewer instead of ending the stub with its folders left behind. Returns the signal mask
// that was in force before, which the viewer gets back.
sigset_t BlockStubSignals();

// The first passed-on signal that arrived while it was blocked, or 0; it is taken off the queue.
int TakePendingSignal();

// The stub's environment for the viewer: KELVO_NOTEBOOK_STAGING naming stagingFolder,
// KELVO_NOTEBOOK_SHOWN_FD naming shownFd when it is not negative and, when runtimeFolder is not
// empty, KELVO_NOTEBOOK_RUNTIME naming it, the library path, Qt's plugin paths, fontconfig's
// file and ImageMagick's module and configuration paths pointed into it, and the user's own value
// of each of those, where there was one, under KELVO_NOTEBOOK_USER_<name> for the viewer to put
// back. Each entry is "name=value".
std::vector<std::string> ViewerEnvironment(const std::string& stagingFolder,
                                           const std::string& runtimeFolder, int shownFd = -1);

// Starts program with no arguments, the environment env, the signal mask viewerMask and, when
// errorsFd is not negative, that file as its standard error. Until the program ends, each
// passed-on signal the stub receives is sent to it. Returns its exit code, or 128 + the signal
// that ended it. Raises kn::Error when the program cannot be started.
int RunViewer(const std::string& program, const std::vector<std::string>& env, int errorsFd,
              const sigset_t& viewerMask);

}  // namespace kn
