/*
 * Prints a message to standard error, prefixed with the program's short name.
 */
#include "platform/base/Log.h"

#include <errno.h>

#include <cstdio>

namespace kn {

void LogLine(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

}  // namespace kn
