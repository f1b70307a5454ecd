/*
 * Turns SIGTERM into a call on the Qt event loop. The handler only sets a flag, stops decode
 * helpers and writes a byte into a socket pair. A QSocketNotifier on the other end calls Drain,
 * which runs the callback in the main thread. The single global write end means one instance is
 * active at a time.
 */
#include "widgets/TerminationSignal.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>

#include "codec/DecodeHelpers.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"

namespace kn {
namespace {

int g_writeFd = -1;
volatile sig_atomic_t g_requested = 0;

extern "C" void OnTerminateSignal(int) {
    const int saved = errno;
    // Polled through TerminationRequested by code that cannot wait for the event loop.
    g_requested = 1;
    // Whatever is being decoded ends now: the waits wake and kill their helpers.
    StopDecodeHelpersFromSignal();
    const char byte = 1;
    // The write result is ignored: the handler cannot report it, and one pending byte is enough to
    // wake the notifier.
    if (g_writeFd >= 0) [[maybe_unused]]
        auto written = ::write(g_writeFd, &byte, 1);
    // Restores errno so the interrupted code does not see a value changed by the handler's own
    // calls.
    errno = saved;
}

}  // namespace

TTerminationSignal::TTerminationSignal(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), onTerminate_(std::move(onTerminate)) {
    int fds[2];
    // The socket is non-blocking, so a full buffer never blocks the handler and Drain's read loop
    // ends once it is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        ThrowSystemError("Cannot watch for the termination signal", "socketpair", errno);
    writeEnd_.Reset(fds[0]);
    readEnd_.Reset(fds[1]);
    g_writeFd = writeEnd_.Get();
    notifier_ = new QSocketNotifier(readEnd_.Get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignal::Drain);

    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    previous_ = std::make_unique<struct sigaction>();
    ::sigaction(SIGTERM, &action, previous_.get());
}

TTerminationSignal::~TTerminationSignal() {
    ::sigaction(SIGTERM, previous_.get(), nullptr);
    g_writeFd = -1;
    delete notifier_;
}

void TTerminationSignal::Drain() {
    char bytes[16];
    // Reads until nothing is left, so several signals lead to one callback.
    while (ReadSome(readEnd_.Get(), bytes, sizeof bytes) > 0) {
    }
    StopDecodeHelpers();
    if (onTerminate_)
        onTerminate_();
}

bool TerminationRequested() {
    return g_requested != 0;
}

void CloseForTermination(QWidget& mainWindow) {
    // Closes modal windows innermost first; one that refuses to close stays visible and ends the
    // loop instead of being tried forever.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        if (modal->isVisible())
            break;
    }
    mainWindow.close();
}

}  // namespace kn
