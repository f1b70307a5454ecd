#include "decoder/WallLimits.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codec/DecodeWire.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

// Room beside the budget: the decoders' small allocations, their stacks, the fonts a metafile
// brings in, the message buffers.
constexpr uint64_t kSlackBytes = uint64_t{96} << 20;

// The system calls decoding needs. Any other is refused with EPERM, as a library expects of a
// call it may not make, except those in kKilled.
constexpr int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(readv),
    SCMP_SYS(writev),
    SCMP_SYS(pread64),
    SCMP_SYS(lseek),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(fcntl),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(brk),
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getuid),
    SCMP_SYS(geteuid),
    SCMP_SYS(getgid),
    SCMP_SYS(getegid),
    SCMP_SYS(uname),
    SCMP_SYS(getrandom),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(recvmsg),
    SCMP_SYS(sendmsg),
    SCMP_SYS(sendto),
    SCMP_SYS(recvfrom),
    SCMP_SYS(getrusage),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    SCMP_SYS(membarrier),
    SCMP_SYS(tgkill),
    // A thread's wake-up descriptors (Qt's event dispatcher): kernel objects with no path.
    SCMP_SYS(eventfd2),
    SCMP_SYS(pipe2),
};

// Calls that only an attack would make: the process ends at once (SIGSYS).
constexpr int kKilled[] = {
    SCMP_SYS(execve),
    SCMP_SYS(execveat),
    SCMP_SYS(fork),
    SCMP_SYS(vfork),
    SCMP_SYS(socket),
    SCMP_SYS(socketpair),
    SCMP_SYS(connect),
    SCMP_SYS(bind),
    SCMP_SYS(listen),
    SCMP_SYS(accept),
    SCMP_SYS(accept4),
    SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_readv),
    SCMP_SYS(process_vm_writev),
};

class Filter {
public:
    Filter() : context_(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
    ~Filter() {
        if (context_ != nullptr)
            seccomp_release(context_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool Build() {
        if (context_ == nullptr)
            return false;
        for (int call : kAllowed) {
            if (!Add(SCMP_ACT_ALLOW, call))
                return false;
        }
        for (int call : kKilled) {
            if (!Add(SCMP_ACT_KILL_PROCESS, call))
                return false;
        }
        // The status of a descriptor the helper holds (glibc's fstat), never of a path.
        if (!Add(SCMP_ACT_ALLOW, SCMP_SYS(newfstatat),
                 {SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)}))
            return false;
        // Threads of this process, never a new process. glibc makes threads with clone3 when
        // the kernel has it, whose flags a filter cannot see: refused as unknown, glibc falls
        // back to clone.
        if (!Add(SCMP_ACT_ALLOW, SCMP_SYS(clone),
                 {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)}) ||
            !Add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3)))
            return false;
        // Its own limits: any read, and a new processor limit.
        if (!Add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64),
                 {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0)}) ||
            !Add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64),
                 {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU)}))
            return false;
        return seccomp_load(context_) == 0;
    }

private:
    bool Add(uint32_t action, int call, std::initializer_list<scmp_arg_cmp> arguments = {}) {
        const int result =
            seccomp_rule_add_array(context_, action, call, static_cast<unsigned>(arguments.size()),
                                   arguments.size() ? arguments.begin() : nullptr);
        if (result != 0)
            errno = -result;
        return result == 0;
    }

    scmp_filter_ctx context_;
};

// The process's address space now, from /proc/self/status (0 when it cannot be read).
uint64_t AddressSpaceNow() {
    const UniqueFd status(open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    char text[8192];
    const ssize_t n = status.Valid() ? ReadFully(status.Get(), text, sizeof text - 1) : -1;
    if (n <= 0)
        return 0;
    text[n] = '\0';
    const char* line = std::strstr(text, "VmSize:");
    unsigned long long kilobytes = 0;
    if (line == nullptr || std::sscanf(line, "VmSize: %llu", &kilobytes) != 1)
        return 0;
    return kilobytes << 10;
}

bool Limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

}  // namespace

uint64_t WallAddressSpace(uint64_t budgetBytes) {
    return AddressSpaceNow() + budgetBytes + kSlackBytes;
}

// AddressSanitizer reserves terabytes of address space for its shadow: a fuzzing build of the
// helper cannot have the address-space limit, and keeps the others.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

bool CloseWall(uint64_t addressSpaceBytes) {
    const rlim_t cpu = static_cast<rlim_t>(kHelperLifetimeCpuSeconds);
    if (!Limit(RLIMIT_CORE, 0, 0) || !Limit(RLIMIT_FSIZE, 0, 0) ||
        (kLimitAddressSpace && !Limit(RLIMIT_AS, addressSpaceBytes, addressSpaceBytes)) ||
        !Limit(RLIMIT_CPU, cpu, cpu))
        return false;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return false;
    Filter filter;
    return filter.Build();
}

double CpuSecondsUsed() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void AllowCpuSeconds(double seconds) {
    rlimit limit{};
    if (getrlimit(RLIMIT_CPU, &limit) != 0)
        return;
    const double wanted = std::ceil(CpuSecondsUsed() + std::max(seconds, 0.0)) + 1;
    limit.rlim_cur = std::min(static_cast<rlim_t>(wanted), limit.rlim_max);
    setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace kn
