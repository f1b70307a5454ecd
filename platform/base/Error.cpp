/*
 * Formats the message of a failed system call: the action, then the path in double quotes when it
 * is not empty, then strerror's text when errnum is not zero.
 */
#include "platform/base/Error.h"

#include <cstring>

namespace kn {

std::string SystemErrorText(const std::string& what, const std::string& path, int errnum) {
    std::string text = what;
    if (!path.empty())
        text += " \"" + path + "\"";
    if (errnum != 0)
        text += ": " + std::string(std::strerror(errnum));
    return text;
}

void ThrowSystemError(const std::string& what, const std::string& path, int errnum) {
    throw Error(SystemErrorText(what, path, errnum));
}

}  // namespace kn
