#pragma once

// One decode helper process and the socket the program speaks to it over: started, handed
// orders, waited for, killed. The pool of helpers (DecodeHelpers) decides when.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "codec/DecodeWire.h"
#include "platform/base/UniqueFd.h"

namespace kn {

// How a wait for an answer ended.
struct THelperOutcome {
    enum class Kind {
        Answered,     // `answer` is what the helper sent (not yet checked)
        Died,         // the helper ended before it answered: by `signal`, or exiting (0)
        TimedOut,     // the time passed: the helper was killed
        Stopped,      // the program is ending: the helper was killed
        Unavailable,  // no helper could be started or spoken to; `problem` says why
    };
    Kind kind = Kind::Unavailable;
    TWireAnswer answer;
    int signal = 0;
    std::string problem;
};

class THelperProcess {
public:
    THelperProcess() = default;
    // Kills the process, if it still runs, and waits for it.
    ~THelperProcess();
    THelperProcess(THelperProcess&& other) noexcept;
    THelperProcess& operator=(THelperProcess&& other) noexcept;
    THelperProcess(const THelperProcess&) = delete;
    THelperProcess& operator=(const THelperProcess&) = delete;

    // Starts `program` with `arguments` after it and exactly `environment`, its end of a fresh
    // socket pair as descriptor 3, standard input and output on /dev/null, its standard error a
    // pipe whose words this program passes on to its own standard error, every signal at its
    // default and none blocked. Raises kn::Error.
    static THelperProcess Start(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment);

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Sends an order with its name and two descriptors. False when the helper is gone (its end
    // of the socket closed), with errno set; the caller then ends it.
    bool Send(const TWireOrder& order, std::string_view name, int source, int answer);

    // Waits up to `seconds` for the answer, and as long as `stopFd` is not readable. A helper
    // that does not answer in time, or whose answer is no answer, is killed; one that ended is
    // waited for.
    THelperOutcome Wait(double seconds, int stopFd);

    // Waits up to `seconds` for the message a started helper sends once it is ready for orders
    // (Answered), as Wait does.
    THelperOutcome WaitReady(double seconds, int stopFd);

    // Kills the process (SIGKILL) and waits for it; returns the signal that ended it (0 when it
    // had exited). Does nothing when it is not running.
    int End();

private:
    enum class TReadiness { Readable, Stopped, TimedOut, Failed };
    TReadiness Poll(double seconds, int stopFd);
    THelperOutcome Outcome(TReadiness readiness);
    // Copies what the helper wrote on its standard error so far to this program's.
    void PassErrorsOn();

    pid_t pid_ = -1;
    UniqueFd socket_;
    UniqueFd errors_;
};

}  // namespace kn
