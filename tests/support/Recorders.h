#pragma once

#include <string>
#include <vector>

#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"

namespace kn::test {

// Stands in for the error box: keeps each message a command ended with.
struct ErrorRecorder : IErrorReporter {
    std::vector<std::string> errors;
    void ReportError(const std::string& message) override { errors.push_back(message); }
};

// Stands in for the program's plain message boxes.
struct MessageRecorder : INotifier {
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

}  // namespace kn::test
