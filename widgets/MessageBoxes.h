#pragma once

#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"

namespace kn {

// Shows errors, the program's plain messages and its questions in message boxes over the active
// window, with the application's title as their caption. Installed for the lifetime of the object.
class TMessageBoxes : public IErrorReporter, public INotifier {
public:
    TMessageBoxes();
    ~TMessageBoxes() override;
    TMessageBoxes(const TMessageBoxes&) = delete;
    TMessageBoxes& operator=(const TMessageBoxes&) = delete;

    void ReportError(const std::string& message) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    // Save, Don't Save and Cancel; Esc and closing the box answer Cancel.
    TSaveAnswer AskSaveChanges(const std::string& question) override;

private:
    ScopedErrorReporter reporter_;
    ScopedNotifier notifier_;
};

}  // namespace kn
