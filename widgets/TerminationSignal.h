#pragma once

#include <QObject>
#include <csignal>
#include <functional>
#include <memory>

#include "platform/base/UniqueFd.h"

class QSocketNotifier;
class QWidget;

namespace kn {

// Turns SIGTERM into a call on the GUI thread (the desktop closing the program is a normal close
// of its main window). The signal handler only ends the decodes running (their helpers are
// killed, so that no command waits for one) and writes one byte to a socket pair; the call
// happens from the event loop. One instance at a time; the previous handler is put back when it
// goes away.
class TTerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TTerminationSignal() override;

private:
    void Drain();

    std::function<void()> onTerminate_;
    // The socket pair: the handler writes to one end, the event loop drains the other.
    UniqueFd writeEnd_, readEnd_;
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<struct sigaction> previous_;
};

// Whether SIGTERM came: the program is ending, and nobody is there to answer a message box.
bool TerminationRequested();

// The normal close that SIGTERM asks for: a modal box or dialog open at that moment is closed as
// by Esc, then the main window closes, which ends the program.
void CloseForTermination(QWidget& mainWindow);

}  // namespace kn
