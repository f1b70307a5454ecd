#include "platform/base/FileIo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/UniqueFd.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

struct FdPair {
    UniqueFd first;
    UniqueFd second;
};

FdPair MakePipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// A socket pair that keeps the bounds of each message: every read(2) gives at most one message,
// so a reader of several messages sees short reads however the threads are scheduled.
FdPair MakeMessagePair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::atomic<int> g_signalsHandled{0};

// SIGUSR1 handled without SA_RESTART while the object lives: a blocking read or write that the
// signal hits returns early (EINTR, or the count moved so far) instead of going on.
class InterruptingSignal {
public:
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = [](int) { g_signalsHandled.fetch_add(1); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &old_);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &old_, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    struct sigaction old_ {};
};

// Runs `call` on a thread of its own that blocks in it, and signals that thread again and again
// (10 handled signals) unless the call returns first; then runs `release`, which lets a call
// that survived the signals finish, and waits for the thread.
void CallWhileSignalled(const std::function<void()>& call, const std::function<void()>& release) {
    const InterruptingSignal signal;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        call();
        done = true;
    });
    const int start = g_signalsHandled.load();
    while (!done && g_signalsHandled.load() - start < 10) {
        pthread_kill(thread.native_handle(), SIGUSR1);
        usleep(2000);
    }
    release();
    thread.join();
}

// A read that blocks on an empty pipe while signals hit it, then gets its 8 bytes.
struct BlockedRead {
    ssize_t result = 0;
    int error = 0;
    std::string bytes;
};

BlockedRead ReadWhileSignalled(const std::function<ssize_t(int, void*, size_t)>& read) {
    FdPair pipe = MakePipe();
    BlockedRead out;
    char buffer[8] = {};
    CallWhileSignalled(
        [&] {
            out.result = read(pipe.first.Get(), buffer, sizeof buffer);
            out.error = errno;
        },
        [&] { EXPECT_TRUE(WriteFully(pipe.second.Get(), "12345678", 8)); });
    if (out.result > 0)
        out.bytes.assign(buffer, static_cast<size_t>(out.result));
    return out;
}

TEST(FileIoTest, ReadsGoOnThroughSignals) {
    // The fixture is sound: a plain read(2) that a signal hits is cut short.
    const BlockedRead plain =
        ReadWhileSignalled([](int fd, void* b, size_t n) { return ::read(fd, b, n); });
    EXPECT_EQ(plain.result, -1);
    EXPECT_EQ(plain.error, EINTR);

    const std::vector<std::pair<const char*, std::function<ssize_t(int, void*, size_t)>>> reads = {
        {"ReadSome", ReadSome},
        {"ReadFully", ReadFully},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        const BlockedRead got = ReadWhileSignalled(read);
        EXPECT_EQ(got.result, 8);
        EXPECT_EQ(got.bytes, "12345678");
    }
}

// Writes 1 MiB into a pipe that nobody reads until the writer has been signalled: the write
// blocks once the pipe is full, and each signal ends it early, after a part (a short write) or
// before anything moved (EINTR). What arrives at the other end is returned.
std::string WriteWhileSignalled(const std::function<void(int fd, const std::string&)>& write) {
    FdPair pipe = MakePipe();
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 4096);
    std::string received(data.size() + 1, '\0');
    ssize_t got = 0;
    CallWhileSignalled(
        [&] {
            write(pipe.second.Get(), data);
            pipe.second.Reset();  // the reader sees the end
        },
        [&] { got = ReadFully(pipe.first.Get(), received.data(), received.size()); });
    received.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return received;
}

TEST(FileIoTest, WritesGoOnThroughSignalsAndShortWrites) {
    ssize_t plainResult = 0;
    const std::string plain = WriteWhileSignalled([&](int fd, const std::string& data) {
        plainResult = ::write(fd, data.data(), data.size());
    });
    EXPECT_LT(plainResult, static_cast<ssize_t>(1 << 20));  // the fixture cuts a plain write short
    EXPECT_LT(plain.size(), size_t{1} << 20);

    bool written = false;
    std::string expected;
    const std::string got = WriteWhileSignalled([&](int fd, const std::string& data) {
        expected = data;
        written = WriteFully(fd, data.data(), data.size());
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

TEST(FileIoTest, FullReadGathersShortReadsAndStopsAtTheEnd) {
    FdPair pair = MakeMessagePair();
    for (const char* message : {"abc", "defg", "hi"})
        ASSERT_TRUE(
            WriteFully(pair.second.Get(), message, std::char_traits<char>::length(message)));

    char some[16] = {};
    EXPECT_EQ(ReadSome(pair.first.Get(), some, sizeof some), 3);  // one message a read
    EXPECT_EQ(std::string(some, 3), "abc");

    char buffer[16] = {};
    EXPECT_EQ(ReadFully(pair.first.Get(), buffer, 6), 6);  // two reads: "defg", then "hi"
    EXPECT_EQ(std::string(buffer, 6), "defghi");

    ASSERT_TRUE(WriteFully(pair.second.Get(), "jk", 2));
    pair.second.Reset();
    EXPECT_EQ(ReadFully(pair.first.Get(), buffer, sizeof buffer), 2);  // "jk", then the end
    EXPECT_EQ(std::string(buffer, 2), "jk");
    EXPECT_EQ(ReadFully(pair.first.Get(), buffer, sizeof buffer), 0);
    EXPECT_EQ(ReadFully(pair.first.Get(), buffer, 0), 0);
}

TEST(FileIoTest, PositionalTransfersLeaveTheFilePositionAlone) {
    test::TempDir dir;
    const std::string path = dir.File("ten");
    test::WriteFileBytes(path, "0123456789");
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.Valid());
    ASSERT_EQ(lseek(fd.Get(), 2, SEEK_SET), 2);

    struct Case {
        uint64_t offset;
        size_t size;
        ssize_t expected;
        std::string bytes;
    };
    const Case cases[] = {
        {0, 4, 4, "0123"},
        {7, 8, 3, "789"},  // fewer only at the end
        {10, 4, 0, ""},
        {99, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        char buffer[16] = {};
        EXPECT_EQ(ReadFullyAt(fd.Get(), buffer, c.size, c.offset), c.expected);
        EXPECT_EQ(std::string(buffer, c.expected > 0 ? static_cast<size_t>(c.expected) : 0),
                  c.bytes);
    }
    EXPECT_TRUE(WriteFullyAt(fd.Get(), "AB", 2, 4));
    EXPECT_EQ(lseek(fd.Get(), 0, SEEK_CUR), 2);
    EXPECT_EQ(ReadFully(fd.Get(), nullptr, 0), 0);
    char rest[16] = {};
    EXPECT_EQ(ReadFully(fd.Get(), rest, sizeof rest), 8);  // from the position it had
    EXPECT_EQ(std::string(rest, 8), "23AB6789");
}

TEST(FileIoTest, FailuresComeBackWithTheirReason) {
    test::TempDir dir;
    const std::string path = dir.File("file");
    test::WriteFileBytes(path, "data");
    const UniqueFd readOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueFd writeOnly(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    const UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly.Valid() && writeOnly.Valid() && full.Valid());
    char buffer[4];

    struct Case {
        const char* name;
        std::function<bool()> failed;
        int error;
    };
    const Case cases[] = {
        {"read of a write-only file", [&] { return ReadFully(writeOnly.Get(), buffer, 4) == -1; },
         EBADF},
        {"read at of a write-only file",
         [&] { return ReadFullyAt(writeOnly.Get(), buffer, 4, 0) == -1; }, EBADF},
        {"one read of a write-only file",
         [&] { return ReadSome(writeOnly.Get(), buffer, 4) == -1; }, EBADF},
        {"write to a read-only file", [&] { return !WriteFully(readOnly.Get(), "x", 1); }, EBADF},
        {"write at to a read-only file", [&] { return !WriteFullyAt(readOnly.Get(), "x", 1, 0); },
         EBADF},
        {"write to a full disk", [&] { return !WriteFully(full.Get(), "x", 1); }, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_TRUE(WriteFully(readOnly.Get(), "", 0));  // nothing to write: no call at all
}

TEST(FileIoTest, RetryInterruptedRepeatsOnlyInterruptedCalls) {
    struct Case {
        std::vector<std::pair<int, int>> results;  // each call's result and errno
        int expected;
        size_t calls;
    };
    const Case cases[] = {
        {{{5, 0}}, 5, 1},
        {{{-1, EINTR}, {-1, EINTR}, {7, 0}}, 7, 3},
        {{{-1, EINTR}, {-1, EAGAIN}, {7, 0}}, -1, 2},  // another failure is the caller's
        {{{0, EINTR}}, 0, 1},                          // a success with a stale errno
    };
    for (const Case& c : cases) {
        size_t calls = 0;
        const int result = RetryInterrupted([&] {
            const auto [value, error] = c.results[calls++];
            errno = error;
            return value;
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(calls, c.calls);
    }
}

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFdTest, ClosesWhatItHoldsExactlyOnce) {
    FdPair pipe = MakePipe();
    const int readEnd = pipe.first.Get();
    const int writeEnd = pipe.second.Get();

    UniqueFd moved(std::move(pipe.first));
    EXPECT_FALSE(pipe.first.Valid());
    EXPECT_EQ(moved.Get(), readEnd);

    moved = std::move(pipe.second);  // the read end closes, the write end is held
    EXPECT_FALSE(IsOpen(readEnd));
    EXPECT_TRUE(IsOpen(writeEnd));

    const int released = moved.Release();
    EXPECT_EQ(released, writeEnd);
    EXPECT_FALSE(moved.Valid());
    EXPECT_EQ(moved.Close(), 0);  // holds nothing: nothing to close
    EXPECT_TRUE(IsOpen(writeEnd));

    moved.Reset(released);
    EXPECT_EQ(moved.Close(), 0);
    EXPECT_FALSE(IsOpen(writeEnd));

    {
        FdPair other = MakePipe();
        const int fd = other.first.Get();
        other.first.Reset(other.second.Release());
        EXPECT_FALSE(IsOpen(fd));
    }
}

}  // namespace
}  // namespace kn
