#pragma once

#include "platform/base/Error.h"

namespace kn {

// The stub's own exit codes; otherwise it returns the viewer's.
// The executable is damaged, or what the stub writes could not be written.
inline constexpr int kExitFailed = 1;
// This system cannot run the viewer at all: its C library is too old or missing, there is no
// display, or no folder lets programs run. 126 is what a shell returns for a program it found
// but cannot run.
inline constexpr int kExitCannotRunHere = 126;

// Raised for what makes the stub end with kExitCannotRunHere; its text is for the user.
class CannotRunHere : public Error {
public:
    using Error::Error;
};

}  // namespace kn
