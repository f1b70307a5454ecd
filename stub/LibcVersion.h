#pragma once

#include <string>

namespace kn {

// A version of the GNU C library.
struct LibcVersion {
    unsigned major = 0;
    unsigned minor = 0;
};

// The version of the C library this process runs on.
LibcVersion RunningLibcVersion();

// Refuses, before anything is written, a system whose C library is older than the one the
// viewer's runtime was built against: its libraries would not load. Raises kn::Error with a text
// for the user naming both versions.
void CheckLibcVersion(LibcVersion needed, LibcVersion running);

}  // namespace kn
