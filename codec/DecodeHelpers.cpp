/*
 * Runs decodes in a pool of helper processes, one slot per hardware thread, held by a single
 * function-local static. A decode takes a free slot, preferring one whose helper already runs, and
 * starts or replaces that slot's helper as needed. It then sends the order with the source and
 * answer descriptors, waits for the outcome and gives the slot back. A mutex guards the slots, the
 * program and the stop flag, and a condition variable wakes the takers when a slot frees or
 * stopping begins. Stopping sets an atomic flag and writes to an eventfd that is passed to every
 * helper wait, so a signal handler can wake them without the lock.
 */
#include "codec/DecodeHelpers.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "platform/base/WorkerPool.h"

// Read directly to copy this process's variables into each helper's environment.
extern char** environ;

namespace kn {
namespace {

// Set by a signal handler before the pool may exist, and the pool's wake-up descriptor once it
// does: both are read by the handler, which may do nothing else.
std::atomic<bool> g_stopRequested{false};
// Stays -1 until the pool has its eventfd and again once the pool is destroyed, so the signal path
// writes only while the descriptor exists.
std::atomic<int> g_stopFd{-1};

// The time a helper may take to start and set its limits.
constexpr double kStartSeconds = 30;

std::string ThisProgramFolder() {
    char path[4096];
    // readlink writes no terminating null, so the returned length bounds the string, and one byte
    // is kept spare; on failure the current folder is used.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    return FolderOf(std::string_view(path, static_cast<size_t>(n)));
}

std::string DefaultProgram() {
    // A non-empty KN_DECODE_HELPER overrides the helper beside this program's executable.
    if (const char* set = std::getenv("KN_DECODE_HELPER"); set && *set)
        return set;
    return JoinPath(ThisProgramFolder(), kDecodeHelperName);
}

// The helpers' TMPDIR: a fresh folder of this process's (mode 0700) in the system's temporary
// folder, which stays empty, as no helper can make a file; removed with the pool.
class EmptyFolder {
public:
    EmptyFolder() {
        const char* parent = std::getenv("TMPDIR");
        std::string pattern =
            JoinPath(parent && *parent ? parent : "/tmp", "kelvonotebook-decode-XXXXXX");
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern's own buffer is
        // passed.
        if (mkdtemp(pattern.data()) == nullptr)
            ThrowSystemError("Cannot make a folder for the decode helpers", pattern, errno);
        path_ = pattern;
    }
    // rmdir removes only an empty folder, and its result is ignored.
    ~EmptyFolder() { rmdir(path_.c_str()); }
    EmptyFolder(const EmptyFolder&) = delete;
    EmptyFolder& operator=(const EmptyFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string KeyOf(std::string_view entry) {
    // For an entry without '=', find returns npos and the whole entry becomes the key.
    return std::string(entry.substr(0, entry.find('=')));
}

class HelperPool {
public:
    HelperPool() : slots_(WorkerPool::HardwareThreads()) {
        stopEvent_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        // Published before the flag is checked: a signal arriving earlier left the flag for this
        // check, and one arriving later finds the descriptor.
        g_stopFd = stopEvent_.Get();
        if (g_stopRequested)
            Stop();
    }
    ~HelperPool() {
        // Withdrawn from the signal path before the eventfd closes with the members.
        g_stopFd = -1;
        std::lock_guard lock(mutex_);
        for (Slot& slot : slots_)
            slot.helper.End();
    }

    void SetProgram(std::string program, std::vector<std::string> environment) {
        std::lock_guard lock(mutex_);
        program_ = std::move(program);
        extraEnvironment_ = std::move(environment);
        // Helpers of another program are not asked again.
        for (Slot& slot : slots_) {
            // Idle helpers end so the next decode starts one of the new program, while busy slots
            // are left to their decode.
            if (!slot.busy) {
                slot.helper.End();
                slot.pid = -1;
            }
        }
    }

    std::string Program() {
        std::lock_guard lock(mutex_);
        return ProgramLocked();
    }

    THelperOutcome Ask(const TWireOrder& order, std::string_view name, int source, int answer,
                       double seconds) {
        const std::optional<size_t> taken = Take();
        if (!taken)
            return Stopped();
        Slot& slot = slots_[*taken];
        THelperOutcome outcome;
        // A helper that ended while it waited for work is found out by the order it cannot
        // take; that costs nothing but a new helper.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A running helper is replaced when its limits were set for another budget (the budget
            // is passed at start with --serve) or when it has run longer than half of
            // kHelperLifetimeSeconds.
            if (slot.helper.Running() &&
                (slot.budget != order.BudgetBytes ||
                 std::chrono::steady_clock::now() - slot.started >
                     std::chrono::duration<double>(kHelperLifetimeSeconds / 2)))
                slot.helper.End();
            if (!slot.helper.Running()) {
                outcome = StartHelper(slot, order.BudgetBytes);
                // A failed start returns its own outcome without a send.
                if (outcome.kind != THelperOutcome::Kind::Answered)
                    break;
            }
            if (slot.helper.Send(order, name, source, answer)) {
                ++sent_;
                outcome = slot.helper.Wait(seconds, stopEvent_.Get());
                break;
            }
            // A failed send means the helper ended while idle, so the loop tries once more with a
            // new one; after a second failure the outcome stays Unavailable.
            slot.helper.End();
            outcome.kind = THelperOutcome::Kind::Unavailable;
            outcome.problem =
                std::string("the decode helper takes no orders: ") + std::strerror(errno);
        }
        // Only deaths and timeouts count as ended, not Unavailable or Stopped.
        if (outcome.kind == THelperOutcome::Kind::Died ||
            outcome.kind == THelperOutcome::Kind::TimedOut)
            ++ended_;
        // A helper past half its CPU-time lifetime is ended after answering, so the next decode
        // starts a fresh one.
        if (outcome.kind == THelperOutcome::Kind::Answered &&
            outcome.answer.CpuSeconds > kHelperLifetimeCpuSeconds / 2)
            slot.helper.End();
        // Recorded after the attempts, so Pids reports the helper now in the slot.
        slot.pid = slot.helper.Pid();
        Give(*taken);
        return outcome;
    }

    void Stop() {
        // The flag and the eventfd write come before the lock, so waits wake even while another
        // thread holds it; busy helpers are ended later in Give.
        g_stopRequested = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stopEvent_.Get(), &one, sizeof one);
        std::lock_guard lock(mutex_);
        stopped_ = true;
        for (Slot& slot : slots_) {
            if (!slot.busy) {
                slot.helper.End();
                slot.pid = -1;
            }
        }
        freed_.notify_all();
    }

    // Atomic counters, read without the lock.
    int Ended() const { return ended_; }
    int Sent() const { return sent_; }

    std::vector<pid_t> Pids() {
        std::lock_guard lock(mutex_);
        std::vector<pid_t> pids;
        for (const Slot& slot : slots_) {
            // Read without the lock, so it needs the atomic pid that the busy slots update.
            if (slot.pid > 0)
                pids.push_back(slot.pid);
        }
        return pids;
    }

private:
    struct Slot {
        THelperProcess helper;
        // The budget the helper was started with, compared in Ask.
        uint64_t budget = 0;
        std::chrono::steady_clock::time_point started;
        bool busy = false;
        // The helper's process, for the ones who look while the slot is busy.
        std::atomic<pid_t> pid{-1};
    };

    static THelperOutcome Stopped() {
        THelperOutcome outcome;
        outcome.kind = THelperOutcome::Kind::Stopped;
        return outcome;
    }

    // True once Stop ran, or once a signal set the flag, even before the pool existed.
    bool StopRequested() const { return stopped_ || g_stopRequested; }

    // A free slot, marked busy: one whose helper runs when there is one, else the first.
    std::optional<size_t> Take() {
        std::unique_lock lock(mutex_);
        std::optional<size_t> found;
        // Each wake rescans the slots. The predicate keeps the first free slot but switches to,
        // and stops at, the first free slot whose helper runs: with slots 0 and 1 free and only 1
        // running, found ends at 1.
        freed_.wait(lock, [&] {
            if (StopRequested())
                return true;
            found.reset();
            for (size_t i = 0; i < slots_.size(); ++i) {
                if (slots_[i].busy)
                    continue;
                if (!found || slots_[i].helper.Running())
                    found = i;
                if (slots_[i].helper.Running())
                    break;
            }
            return found.has_value();
        });
        if (StopRequested()) {
            // The wake is passed on so every other taker also leaves, and no slot is marked busy.
            freed_.notify_all();
            return std::nullopt;
        }
        slots_[*found].busy = true;
        return found;
    }

    void Give(size_t slot) {
        {
            std::lock_guard lock(mutex_);
            slots_[slot].busy = false;
            // Stop skipped this slot while it was busy, so its helper is ended here.
            if (StopRequested()) {
                slots_[slot].helper.End();
                slots_[slot].pid = -1;
            }
        }
        freed_.notify_all();
    }

    std::string ProgramLocked() {
        // Resolved on first need, under the caller's lock.
        if (program_.empty())
            program_ = DefaultProgram();
        return program_;
    }

    // Every variable of this program's, those the helpers get their own values of replaced.
    std::vector<std::string> Environment(const std::string& temporary) {
        // Qt makes a runtime folder in TMPDIR when the session names none.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // These values point the helpers' temporary files at the empty folder and keep the
        // libraries to one thread, and the caller's extra variables follow them.
        std::vector<std::string> set{
            "TMPDIR=" + temporary,
            "MAGICK_TEMPORARY_PATH=" + temporary,
            "XDG_RUNTIME_DIR=" + (runtime && *runtime ? std::string(runtime) : temporary),
            "QT_QPA_PLATFORM=offscreen",
            "MAGICK_THREAD_LIMIT=1",
            "OMP_NUM_THREADS=1"};
        set.insert(set.end(), extraEnvironment_.begin(), extraEnvironment_.end());
        // A helper draws nowhere: it is given no display.
        std::vector<std::string> dropped{"DISPLAY", "WAYLAND_DISPLAY"};
        // Every key set here, plus the display variables, is dropped from the inherited list, so
        // no inherited value competes with them.
        for (const std::string& s : set)
            dropped.push_back(KeyOf(s));
        std::vector<std::string> environment;
        for (char** e = environ; e && *e; ++e) {
            const std::string key = KeyOf(*e);
            bool drop = false;
            for (const std::string& d : dropped)
                drop = drop || d == key;
            if (!drop)
                environment.emplace_back(*e);
        }
        environment.insert(environment.end(), set.begin(), set.end());
        return environment;
    }

    // Starts the slot's helper and waits until it is ready for orders (Answered).
    THelperOutcome StartHelper(Slot& slot, uint64_t budget) {
        std::string program;
        std::vector<std::string> environment;
        THelperOutcome outcome;
        outcome.kind = THelperOutcome::Kind::Unavailable;
        try {
            {
                // The program, the shared folder (made once for all helpers) and the environment
                // are taken under the lock, while the process starts outside it.
                std::lock_guard lock(mutex_);
                program = ProgramLocked();
                if (!temporary_)
                    temporary_.emplace();
                environment = Environment(temporary_->Path());
            }
            // Execute permission is checked first, so a missing helper is reported by its path
            // rather than as a start failure.
            if (access(program.c_str(), X_OK) != 0) {
                outcome.problem = "the decode helper \"" + program + "\" is missing";
                return outcome;
            }
            slot.helper =
                THelperProcess::Start(program, {"--serve", std::to_string(budget)}, environment);
        } catch (const Error& e) {
            outcome.problem = e.what();
            return outcome;
        }
        // Kept for the budget and age checks in Ask.
        slot.budget = budget;
        slot.started = std::chrono::steady_clock::now();
        slot.pid = slot.helper.Pid();
        outcome = slot.helper.WaitReady(kStartSeconds, stopEvent_.Get());
        // A helper that dies or times out before it is ready is reported Unavailable, while
        // Stopped passes through.
        if (outcome.kind == THelperOutcome::Kind::Died ||
            outcome.kind == THelperOutcome::Kind::TimedOut) {
            outcome.kind = THelperOutcome::Kind::Unavailable;
            outcome.problem = "the decode helper \"" + program + "\" did not start";
        }
        return outcome;
    }

    std::mutex mutex_;
    std::condition_variable freed_;
    std::atomic<int> ended_{0};
    std::atomic<int> sent_{0};
    std::vector<Slot> slots_;
    bool stopped_ = false;
    UniqueFd stopEvent_;
    std::optional<EmptyFolder> temporary_;
    std::string program_;
    std::vector<std::string> extraEnvironment_;
};

HelperPool& Pool() {
    // Made on first use by any entry point and destroyed at program exit, which ends every helper.
    static HelperPool pool;
    return pool;
}

}  // namespace

void SetDecodeHelperProgram(std::string program, std::vector<std::string> environment) {
    Pool().SetProgram(std::move(program), std::move(environment));
}

std::string DecodeHelperProgram() {
    return Pool().Program();
}

THelperOutcome AskDecodeHelper(const TWireOrder& order, std::string_view name, int source,
                               int answer, double seconds) {
    return Pool().Ask(order, name, source, answer, seconds);
}

void StopDecodeHelpers() {
    Pool().Stop();
}

void StopDecodeHelpersFromSignal() {
    // Only atomic operations and write are used, so this stays usable in a signal handler; before
    // the pool exists, the flag alone makes its constructor stop.
    g_stopRequested = true;
    const int fd = g_stopFd;
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    }
}

std::vector<pid_t> DecodeHelperPids() {
    return Pool().Pids();
}

int DecodeHelpersEnded() {
    return Pool().Ended();
}

int DecodeOrdersSent() {
    return Pool().Sent();
}

}  // namespace kn
