#pragma once

#include <string>
#include <vector>

namespace kn {

// Whether the stub started this viewer against the runtime it carries (KELVO_NOTEBOOK_RUNTIME).
bool StartedWithRuntime();

// The runtime's folder (empty without one), and the variables the stub pointed at the runtime, as
// they are now ("NAME=value"): what the viewer starts its decode helpers against.
std::string RuntimeFolder();
std::vector<std::string> RuntimeVariables();

// Puts the user's environment back: each variable the stub pointed at the runtime gets the
// user's value it passed on (KELVO_NOTEBOOK_USER_<name>), or is removed when the user had none;
// the passed-on values and KELVO_NOTEBOOK_RUNTIME go. Called once the viewer has read what it
// needs from them, so that the programs it starts (a PDF viewer, the file manager) see the
// user's environment. Does nothing when the stub did not start it against a runtime.
void RestoreUserEnvironment();

}  // namespace kn
