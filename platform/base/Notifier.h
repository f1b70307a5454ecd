#pragma once

#include <string>

namespace kn {

// The answers to the question asked before unsaved changes would be lost.
enum class TSaveAnswer { Save, DontSave, Cancel };

// Shows the program's own plain messages ("Could NOT delete ...", "Not find Stubrun.exe") and
// waits until the user has read them, and asks the program's yes-or-no questions. The GUI
// installs message boxes; the default writes to standard error; tests install a recorder.
class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // True when the user answers Yes. Where nobody can answer, the question is shown as a
    // message and the answer is No, so nothing is done that was not agreed to.
    virtual bool AskYesNo(const std::string& question) {
        ShowMessage(question);
        return false;
    }
    // Asks whether changes that are not saved should be saved first: Save, Don't Save or
    // Cancel. Where nobody can answer, the question is shown as a message and the answer is
    // Don't Save, the No of its question, as for every other question.
    virtual TSaveAnswer AskSaveChanges(const std::string& question) {
        ShowMessage(question);
        return TSaveAnswer::DontSave;
    }
};

void SetNotifier(INotifier* notifier);
void ShowMessage(const std::string& text);
bool AskYesNo(const std::string& question);
TSaveAnswer AskSaveChanges(const std::string& question);

class ScopedNotifier {
public:
    explicit ScopedNotifier(INotifier& notifier);
    ~ScopedNotifier();
    ScopedNotifier(const ScopedNotifier&) = delete;
    ScopedNotifier& operator=(const ScopedNotifier&) = delete;

private:
    INotifier* previous_;
};

}  // namespace kn
