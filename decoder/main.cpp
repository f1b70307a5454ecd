// The decode helper: the programs hand it the files they open, one order at a time, over the
// socket they started it with (descriptor 3), and it answers with the pictures. It loads its
// libraries, then closes its wall (its limits and its seccomp filter) before it reads a byte of
// any file, so that a file that takes a decoder's memory, time or control costs a refusal, never
// the program that asked.
//
//   kelvonotebook-decoder --serve BUDGET   serves orders, decoding within BUDGET bytes
//   kelvonotebook-decoder --check-wall WHAT
//                          closes the wall as --serve does, then tries WHAT (open, create,
//                          write, socket, exec, fork) and says on standard output whether it
//                          was refused; a call that ends the process says nothing
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codec/DecodeWire.h"
#include "decoder/LibraryWarmup.h"
#include "decoder/ServeOrders.h"
#include "decoder/WallLimits.h"
#include "platform/base/FileIo.h"

namespace {

constexpr int kSocket = 3;

// What --check-wall tries: a result of 0 or more means the wall let it through.
long Try(const std::string& what) {
    if (what == "open")
        return open("/etc/hostname", O_RDONLY | O_CLOEXEC);
    if (what == "create")
        return open("kelvonotebook-wall-check", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (what == "write")  // standard input, opened on a file for writing: nothing may grow
        return write(0, "x", 1);
    if (what == "socket")
        return socket(AF_INET, SOCK_STREAM, 0);
    if (what == "exec") {
        char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
        return execve("/bin/true", argv, environ);
    }
    if (what == "fork")
        return syscall(SYS_fork);
    return -1;
}

void CloseOtherDescriptors(int from) {
    syscall(SYS_close_range, from, ~0U, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    const bool serve = mode == "--serve";
    if (!serve && mode != "--check-wall")
        return 2;
    // Nothing of the program that started it but its socket and the standard streams.
    CloseOtherDescriptors(serve ? kSocket + 1 : 3);
    const uint64_t budget = serve ? std::strtoull(argv[2], nullptr, 10) : uint64_t{64} << 20;
    // One heap: each thread's own would reserve address space the decodes need.
    mallopt(M_ARENA_MAX, 1);
    kn::WatchMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own event dispatcher, whose descriptors are made now: GLib's makes its pipes when it
    // is first used, which the wall would refuse.
    qputenv("QT_NO_GLIB", "1");
    QGuiApplication application(argc, argv);
    kn::WarmLibraries(budget);
    if (!kn::CloseWall(kn::WallAddressSpace(budget))) {
        std::fprintf(stderr, "kelvonotebook-decoder: cannot set its limits: %s\n",
                     std::strerror(errno));
        return 1;
    }
    if (!serve) {
        // The decoder's own signal for SIGXFSZ would end the process before it could tell.
        signal(SIGXFSZ, SIG_IGN);
        const long result = Try(argv[2]);
        std::printf("%s %s\n", argv[2], result >= 0 ? "allowed" : "refused");
        return 0;
    }
    // A write past the file size limit fails (EFBIG) instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    kn::TWireAnswer ready;
    ready.Magic = kn::kWireReadyMagic;
    if (send(kSocket, &ready, sizeof ready, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof ready))
        return 1;
    return kn::ServeOrders(kSocket);
}
