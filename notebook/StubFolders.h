#pragma once

#include <string>

namespace kn {

// Checks that path names a folder that the stub of a notebook executable made: directly under
// the cache root, its name starting with "KelvoNotebook_Temp", a real folder (not a symbolic
// link) owned by this user with mode 0700. Raises kn::Error naming the folder and what is wrong.
// Creates nothing.
void CheckStubFolder(const std::string& path);

// The folder the stub staged the packed notebook in: KELVO_NOTEBOOK_STAGING, checked as above.
// Raises kn::Error with a text for the user when the variable is not set or the folder fails.
std::string StubStagingFolder();

}  // namespace kn
