#pragma once

#include <csignal>
#include <string>

namespace kn {

// The signals the stub passes on to the viewer: SIGTERM, SIGINT and SIGHUP.

// Blocks the passed-on signals and SIGCHLD in the calling thread, so that from now on they wait
// for RunViewer instead of ending the stub with its folders left behind. Returns the signal mask
// that was in force before, which the viewer gets back.
sigset_t BlockStubSignals();

// The first passed-on signal that arrived while it was blocked, or 0; it is taken off the queue.
int TakePendingSignal();

// Starts program with no arguments, the stub's environment and KELVO_NOTEBOOK_STAGING naming
// stagingFolder, and the signal mask viewerMask. Until the program ends, each passed-on signal
// the stub receives is sent to it. Returns its exit code, or 128 + the signal that ended it.
// Raises kn::Error when the program cannot be started.
int RunViewer(const std::string& program, const std::string& stagingFolder,
              const sigset_t& viewerMask);

}  // namespace kn
