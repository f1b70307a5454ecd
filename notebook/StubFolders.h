#pragma once

#include <string>

namespace kn {

// Checks that path names a folder that the stub of a notebook executable made: directly under
// the cache root (or under kelvonotebook of $XDG_RUNTIME_DIR, where the stub works when the
// cache's file system does not let programs run), its name starting with "KelvoNotebook_Temp", a
// real folder (not a symbolic link) owned by this user with mode 0700. Raises kn::Error naming the
// folder and what is wrong. Creates nothing.
void CheckStubFolder(const std::string& path);

// The folder the stub staged the packed notebook in: KELVO_NOTEBOOK_STAGING, checked as above.
// Raises kn::Error with a text for the user when the variable is not set or the folder fails.
std::string StubStagingFolder();
// The same for the variable's value as it was read (null when it was not set).
std::string StubStagingFolder(const char* staging);

}  // namespace kn
