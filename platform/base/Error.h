#pragma once

#include <stdexcept>
#include <string>

namespace kn {

// The one exception type of the project's own code. Its message is shown to the user as it
// stands, so it names the file and the problem.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Builds "<what>: <path>: <strerror(errnum)>" for a failed system call.
std::string SystemErrorText(const std::string& what, const std::string& path, int errnum);

[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path, int errnum);

}  // namespace kn
