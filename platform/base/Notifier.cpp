/*
 * Routes messages and questions through one process-wide notifier pointer. It starts at a notifier
 * that prints to standard error. SetNotifier replaces it, and ScopedNotifier swaps it in for one
 * scope.
 */
#include "platform/base/Notifier.h"

#include <cstdio>

namespace kn {
namespace {

class StandardErrorNotifier : public INotifier {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

StandardErrorNotifier g_defaultNotifier;
INotifier* g_notifier = &g_defaultNotifier;

}  // namespace

void SetNotifier(INotifier* notifier) {
    // Null puts the standard-error default back, so g_notifier is never null.
    g_notifier = notifier ? notifier : &g_defaultNotifier;
}

void ShowMessage(const std::string& text) {
    g_notifier->ShowMessage(text);
}

bool AskYesNo(const std::string& question) {
    return g_notifier->AskYesNo(question);
}

TSaveAnswer AskSaveChanges(const std::string& question) {
    return g_notifier->AskSaveChanges(question);
}

// Destructors must run in reverse order of construction; each restores the pointer it found.
ScopedNotifier::ScopedNotifier(INotifier& notifier) : previous_(g_notifier) {
    g_notifier = &notifier;
}

ScopedNotifier::~ScopedNotifier() {
    g_notifier = previous_;
}

}  // namespace kn
