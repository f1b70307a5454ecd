#pragma once

#include <string>

namespace kn {

// Shows the program's own plain messages ("Could NOT delete ...", "Not find Stubrun.exe") and
// waits until the user has read them. The GUI installs a message box; the default writes to
// standard error; tests install a recorder.
class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

void SetNotifier(INotifier* notifier);
void ShowMessage(const std::string& text);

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
