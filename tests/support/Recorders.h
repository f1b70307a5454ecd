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

// Stands in for the program's plain message boxes and its questions, which get `answer`.
struct MessageRecorder : INotifier {
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answer = false;
    TSaveAnswer saveAnswer = TSaveAnswer::DontSave;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    TSaveAnswer AskSaveChanges(const std::string& question) override {
        questions.push_back(question);
        return saveAnswer;
    }
};

}  // namespace kn::test
