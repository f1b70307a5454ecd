#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kn {

// Receives the message of an exception that ended a command. The GUI installs one that shows a
// message box; tests install a recorder.
class IErrorReporter {
public:
    virtual ~IErrorReporter() = default;
    virtual void ReportError(const std::string& message) = 0;
};

// The program-wide reporter (standard error until one is installed). Passing nullptr restores
// the default.
void SetErrorReporter(IErrorReporter* reporter);
IErrorReporter& ErrorReporter();

// Installs a reporter for the lifetime of the object, then puts the previous one back.
class ScopedErrorReporter {
public:
    explicit ScopedErrorReporter(IErrorReporter& reporter);
    ~ScopedErrorReporter();
    ScopedErrorReporter(const ScopedErrorReporter&) = delete;
    ScopedErrorReporter& operator=(const ScopedErrorReporter&) = delete;

private:
    IErrorReporter* previous_;
};

std::string DescribeException(std::exception_ptr error);

// Runs one command or timer handler. An exception that leaves it is handed to the reporter and
// goes no further, so the program carries on. Returns true when the command ended normally.
template <class Command>
bool RunGuarded(Command&& command) noexcept {
    try {
        std::forward<Command>(command)();
        return true;
    } catch (...) {
        try {
            ErrorReporter().ReportError(DescribeException(std::current_exception()));
        } catch (...) {
        }
        return false;
    }
}

}  // namespace kn
