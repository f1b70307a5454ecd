#include "stub/LibcVersion.h"

#include <gnu/libc-version.h>

#include <cstdio>

#include "platform/base/Error.h"

namespace kn {
namespace {

std::string Text(LibcVersion v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

}  // namespace

LibcVersion RunningLibcVersion() {
    LibcVersion v;
    if (std::sscanf(gnu_get_libc_version(), "%u.%u", &v.major, &v.minor) != 2)
        return {};
    return v;
}

void CheckLibcVersion(LibcVersion needed, LibcVersion running) {
    const bool older =
        running.major != needed.major ? running.major < needed.major : running.minor < needed.minor;
    if (older) {
        throw Error(
            "This notebook cannot be shown on this system: its viewer needs the GNU C "
            "library " +
            Text(needed) + " or newer, and this system has " + Text(running) +
            ". Open it on a newer Linux system.");
    }
}

}  // namespace kn
