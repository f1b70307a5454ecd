#pragma once

namespace kn {

// Whether the stub started this viewer against the runtime it carries (KELVO_NOTEBOOK_RUNTIME).
bool StartedWithRuntime();

// Puts the user's environment back: each variable the stub pointed at the runtime gets the
// user's value it passed on (KELVO_NOTEBOOK_USER_<name>), or is removed when the user had none;
// the passed-on values and KELVO_NOTEBOOK_RUNTIME go. Called once the viewer has read what it
// needs from them, so that the programs it starts (a PDF viewer, the file manager) see the
// user's environment. Does nothing when the stub did not start it against a runtime.
void RestoreUserEnvironment();

}  // namespace kn
