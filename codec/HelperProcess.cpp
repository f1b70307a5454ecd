/*
 * Starts and drives one decode helper process. Start spawns it with its socket-pair end at
 * descriptor 3, standard input and output on /dev/null and standard error on a nonblocking pipe;
 * Send passes an order with the source and answer descriptors; Wait and WaitReady poll for one
 * answer with a deadline and an optional stop descriptor. Any outcome but a whole answer ends the
 * helper through End, which kills it with SIGKILL, reaps it and reports the signal it died of. The
 * helper's standard error is copied to this process's at each outcome and at End.
 */
#include "codec/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"

namespace kn {
namespace {

// The descriptor a helper finds its socket at.
constexpr int kHelperSocketFd = 3;

// File actions run in the child before exec. Targets of dup2 lose close-on-exec, so descriptors 2
// and 3 survive exec while the close-on-exec originals close.
class SpawnActions {
public:
    SpawnActions(int helperEnd, int errors) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, helperEnd, kHelperSocketFd);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, errors, 2);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The child starts with no signal blocked and every signal at its default action, whatever this
// process blocks or ignores.
class SpawnDefaults {
public:
    SpawnDefaults() {
        posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnDefaults() { posix_spawnattr_destroy(&attr_); }
    SpawnDefaults(const SpawnDefaults&) = delete;
    SpawnDefaults& operator=(const SpawnDefaults&) = delete;
    const posix_spawnattr_t* Get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// The pointers point into `strings`, so they stay valid only while it lives unchanged; the
// trailing null ends the array as exec expects.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

THelperProcess::~THelperProcess() {
    End();
}

// The source keeps pid -1, so its destructor kills nothing.
THelperProcess::THelperProcess(THelperProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      socket_(std::move(other.socket_)),
      errors_(std::move(other.errors_)) {}

THelperProcess& THelperProcess::operator=(THelperProcess&& other) noexcept {
    if (this != &other) {
        // The current helper is ended first; otherwise its process would be left running with no
        // owner.
        End();
        pid_ = std::exchange(other.pid_, -1);
        socket_ = std::move(other.socket_);
        errors_ = std::move(other.errors_);
    }
    return *this;
}

void THelperProcess::PassErrorsOn() {
    if (!errors_.Valid())
        return;
    char buffer[4096];
    // Drains the pipe until ReadSome returns no more bytes, and stops early if standard error
    // cannot be written.
    for (ssize_t n; (n = ReadSome(errors_.Get(), buffer, sizeof buffer)) > 0;) {
        if (!WriteFully(STDERR_FILENO, buffer, static_cast<size_t>(n)))
            break;
    }
}

THelperProcess THelperProcess::Start(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment) {
    int fds[2];
    // Close-on-exec keeps this end out of every other child; the helper gets its end only through
    // the dup2 action.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        ThrowSystemError("Cannot start the decode helper", program, errno);
    UniqueFd ours(fds[0]);
    // The helper's ends are closed when Start returns, so afterwards only the helper holds them
    // and the socket reports the helper's end to this process.
    const UniqueFd theirs(fds[1]);
    // What the helper's libraries say comes through a pipe that never blocks it (what does not
    // fit is dropped): it may write to no file, and this program's standard error may be one.
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        ThrowSystemError("Cannot start the decode helper", program, errno);
    UniqueFd errors(errorPipe[0]);
    const UniqueFd errorsTheirs(errorPipe[1]);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    std::vector<char*> argvPointers = PointersTo(argv);
    std::vector<char*> envpPointers = PointersTo(envp);
    const SpawnActions actions(theirs.Get(), errorsTheirs.Get());
    const SpawnDefaults attributes;
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), actions.Get(), attributes.Get(),
                                  argvPointers.data(), envpPointers.data());
    // posix_spawn returns its error number itself rather than setting errno.
    if (error != 0)
        ThrowSystemError("Cannot start the decode helper", program, error);
    THelperProcess helper;
    helper.pid_ = pid;
    helper.socket_ = std::move(ours);
    helper.errors_ = std::move(errors);
    return helper;
}

bool THelperProcess::Send(const TWireOrder& order, std::string_view name, int source, int answer) {
    TWireOrder sent = order;
    // The name is cut at kWireMaxName bytes, and NameBytes tells the helper how many follow the
    // order.
    sent.NameBytes = static_cast<uint32_t>(std::min(name.size(), kWireMaxName));
    iovec parts[2] = {{&sent, sizeof sent},
                      {const_cast<char*>(name.data()), static_cast<size_t>(sent.NameBytes)}};
    // Room for one SCM_RIGHTS header carrying the two descriptors, aligned as cmsghdr requires.
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = parts;
    // An empty name sends the order alone.
    message.msg_iovlen = sent.NameBytes > 0 ? 2 : 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {source, answer};
    std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    // MSG_NOSIGNAL turns a send to a dead helper into an error instead of a SIGPIPE to this
    // process.
    const ssize_t sentBytes =
        RetryInterrupted([&] { return sendmsg(socket_.Get(), &message, MSG_NOSIGNAL); });
    // Succeeds only when the order and the whole name went out as the one message.
    return sentBytes == static_cast<ssize_t>(sizeof sent + sent.NameBytes);
}

THelperProcess::TReadiness THelperProcess::Poll(double seconds, int stopFd) {
    using Clock = std::chrono::steady_clock;
    // A negative time counts as 0, which times out on the first turn.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(seconds, 0.0)));
    for (;;) {
        pollfd waits[2] = {{socket_.Get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The time left is measured again each turn, so a poll interrupted by a signal does not
        // stretch the wait.
        if (left <= 0)
            return TReadiness::TimedOut;
        // Rounded up, so that a wait never ends early.
        const int ready = poll(waits, stopFd >= 0 ? 2 : 1,
                               static_cast<int>(std::min<long long>(left + 1, 3600 * 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return TReadiness::Failed;
        // A stop request wins when the socket is readable at the same time; a hang-up on the
        // socket counts as readable and shows up in Outcome as a short recv.
        if (ready > 0 && (waits[1].revents & POLLIN) != 0)
            return TReadiness::Stopped;
        if (ready > 0)
            return TReadiness::Readable;
    }
}

THelperOutcome THelperProcess::Outcome(TReadiness readiness) {
    PassErrorsOn();
    THelperOutcome outcome;
    switch (readiness) {
        case TReadiness::Readable:
            break;
        case TReadiness::Stopped:
            outcome.kind = THelperOutcome::Kind::Stopped;
            End();
            return outcome;
        case TReadiness::TimedOut:
            outcome.kind = THelperOutcome::Kind::TimedOut;
            End();
            return outcome;
        case TReadiness::Failed:
            outcome.kind = THelperOutcome::Kind::Unavailable;
            // errno is read before End, which could change it.
            outcome.problem = std::strerror(errno);
            End();
            return outcome;
    }
    // Anything but one whole answer, descriptors it might carry included, is dropped.
    const ssize_t n = RetryInterrupted(
        [&] { return recv(socket_.Get(), &outcome.answer, sizeof outcome.answer, MSG_TRUNC); });
    if (n == static_cast<ssize_t>(sizeof outcome.answer)) {
        outcome.kind = THelperOutcome::Kind::Answered;
        return outcome;
    }
    // The socket closes when the helper ends; an answer of another size is no answer. A killed
    // process that was ending already keeps the status it ended with.
    outcome.kind = THelperOutcome::Kind::Died;
    outcome.signal = End();
    return outcome;
}

THelperOutcome THelperProcess::Wait(double seconds, int stopFd) {
    return Outcome(Poll(seconds, stopFd));
}

THelperOutcome THelperProcess::WaitReady(double seconds, int stopFd) {
    THelperOutcome outcome = Outcome(Poll(seconds, stopFd));
    // The first message must be the ready magic; any other answer counts as the helper dying and
    // ends it.
    if (outcome.kind == THelperOutcome::Kind::Answered && outcome.answer.Magic != kWireReadyMagic) {
        outcome.kind = THelperOutcome::Kind::Died;
        outcome.signal = End();
    }
    return outcome;
}

int THelperProcess::End() {
    PassErrorsOn();
    errors_.Reset();
    // With no process, the pipe has still been drained and closed, and the result is 0.
    if (pid_ <= 0)
        return 0;
    ::kill(pid_, SIGKILL);
    int status = 0;
    const pid_t waited = RetryInterrupted([&] { return waitpid(pid_, &status, 0); });
    pid_ = -1;
    socket_.Reset();
    // A helper that had already exited normally reports 0; one ended by the kill reports SIGKILL.
    return waited > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace kn
