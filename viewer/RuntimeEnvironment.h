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

// The folder of Qt's plugins in the runtime the stub started this viewer against, or "".
std::string RuntimePluginFolder();

// Puts the user's environment back: each variable the stub pointed at the runtime gets the
// user's value it passed on (KELVO_NOTEBOOK_USER_<name>), or is removed when the user had none;
// the passed-on values and KELVO_NOTEBOOK_RUNTIME go. Called once the viewer has read what it
// needs from them, so that the programs it starts (a PDF viewer, the file manager) see the
// user's environment. Does nothing when the stub did not start it against a runtime.
void RestoreUserEnvironment();

// Removes what the stub told this viewer alone from the environment: the staging folder
// (KELVO_NOTEBOOK_STAGING) and the pipe it waits on (KELVO_NOTEBOOK_SHOWN_FD). Called once the
// viewer has read them, so that no program it starts takes them for its own.
void ClearStubVariables();

// The pipe on which the stub waits to hear that the viewer's window shows
// (KELVO_NOTEBOOK_SHOWN_FD), kept from the programs the viewer starts; -1 when there is none.
int ShownPipe();

// Tells the stub that the window shows: one byte on the pipe, which is then closed. Nothing
// for -1.
void TellWindowShown(int fd);

}  // namespace kn
