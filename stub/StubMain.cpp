// The program at the head of every notebook executable. It reads the packed notebook, the
// viewer program and the viewer's runtime that the editor joined behind its own bytes, checks
// that this system can run the viewer, unpacks the runtime into the shared folder of its build
// (once), places the notebook and the viewer in private folders under the cache root (after
// removing what killed runs left there), runs the viewer against the runtime, and cleans up
// after it. What keeps the viewer from running is told to the user in plain words.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"
#include "stub/CopyOut.h"
#include "stub/ExeLayout.h"
#include "stub/LibcVersion.h"
#include "stub/RuntimeFolder.h"
#include "stub/RuntimeUnpack.h"
#include "stub/StubExit.h"
#include "stub/UserMessage.h"
#include "stub/ViewerProcess.h"

namespace kn {
namespace {

constexpr char kSelf[] = "/proc/self/exe";

// How closely the runtime is checked at every start. Its content is read and hashed whole: about
// 96 MB, which takes a few hundredths of a second from the page cache (bench_runtime_check), so a
// runtime damaged without a change of size is unpacked again before the viewer meets it.
constexpr RuntimeCheck kStartCheck = RuntimeCheck::Content;

// The executable's path for messages.
std::string OwnPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(kSelf, buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return kSelf;
    return std::string(buffer, static_cast<size_t>(n));
}

// The folder the stub works in: the cache root, unless its file system does not let programs run
// (it is mounted noexec); then kelvonotebook under $XDG_RUNTIME_DIR. Decided before anything is
// unpacked.
std::string WorkRoot() {
    const std::string cache = CacheRoot();
    if (AllowsPrograms(cache))
        return cache;
    const std::string head = "This notebook cannot be shown: the cache folder \"" + cache +
                             "\" is on a file system that does not let programs run (it is "
                             "mounted noexec)";
    const std::string advice = ". Set XDG_CACHE_HOME to a folder where programs may run.";
    if (RuntimeDirRootPath().empty())
        throw CannotRunHere(head + ", and XDG_RUNTIME_DIR names no other folder" + advice);
    std::string root;
    try {
        root = RuntimeDirRoot();
    } catch (const Error& e) {
        throw CannotRunHere(head + ", and the other folder cannot be used (" + e.what() + ")" +
                            advice);
    }
    if (!AllowsPrograms(root))
        throw CannotRunHere(head + ", and neither does \"" + root + "\"" + advice);
    return root;
}

// The notebook and the viewer are written out only when the root's file system has room for
// both.
void CheckFreeSpace(const std::string& root, uint64_t needed, const std::string& name) {
    struct statvfs st;
    if (statvfs(root.c_str(), &st) != 0)
        return;  // unknown: the writes will tell
    const uint64_t free = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    if (needed > free) {
        constexpr double kMb = 1e6;
        char text[160];
        std::snprintf(text, sizeof text, "it needs %.1f MB in \"%s\", which has %.1f MB free",
                      static_cast<double>(needed) / kMb, root.c_str(),
                      static_cast<double>(free) / kMb);
        throw Error("Cannot run \"" + name + "\": " + text);
    }
}

// What the viewer wrote on its standard error goes on to the stub's, at most its last part,
// which is returned.
std::string RelayErrors(int fd) {
    constexpr off_t kMaxRelayed = 64 * 1024;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size == 0)
        return {};
    const off_t from = st.st_size > kMaxRelayed ? st.st_size - kMaxRelayed : 0;
    std::string text(static_cast<size_t>(st.st_size - from), '\0');
    const ssize_t n = ReadFullyAt(fd, text.data(), text.size(), static_cast<uint64_t>(from));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return text;
}

// The line of the viewer's messages that says best why it could not run: the display it could
// not reach, or else its last line.
std::string TellingLine(const std::string& errors) {
    std::string last;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        if (end == std::string::npos)
            end = errors.size();
        const std::string line = errors.substr(start, end - start);
        start = end + 1;
        if (line.find("could not connect to display") != std::string::npos)
            return line;
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
    }
    return last;
}

// Whether the viewer's exit code says it crashed: the signals a program's own fault raises (Qt
// aborts when it finds no display or platform plugin it can use).
bool Crashed(int code) {
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP, SIGSYS}) {
        if (code == 128 + sig)
            return true;
    }
    return false;
}

// The plain words for a viewer that could not be loaded or that stopped by itself, or "".
std::string StartFailure(int code, const std::string& lastError) {
    const std::string detail = lastError.empty() ? "" : " (" + lastError + ")";
    if (code == 127) {
        return "This notebook cannot be shown: the system could not load its viewer" + detail +
               ". A library it needs from the system is missing or too old.";
    }
    if (Crashed(code))
        return "This notebook cannot be shown: its viewer stopped" + detail + ".";
    return {};
}

// A viewer that ended before its window showed because the system could not load it or because
// it crashed: the runtime it ran against may be damaged.
bool FailedToStart(int code, bool shown) {
    return !shown && (code == 127 || Crashed(code));
}

// The pipe on which the viewer tells that its window shows: the writing end is handed to it.
class ShownPipe {
public:
    ShownPipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_ = UniqueFd(fds[0]);
            write_ = UniqueFd(fds[1]);
            fcntl(write_.Get(), F_SETFD, 0);
        }
    }
    // The number the viewer gets, or -1.
    int WriteFd() const { return write_.Valid() ? write_.Get() : -1; }
    // Whether the viewer wrote (once it has ended).
    bool Shown() {
        write_.Reset();
        char byte;
        return read_.Valid() && read(read_.Get(), &byte, 1) == 1;
    }

private:
    UniqueFd read_;
    UniqueFd write_;
};

// What one start of the viewer came to.
struct ViewerRun {
    int code = 0;
    bool shown = false;
    std::string lastError;
};

// Writes the notebook and the viewer out into two private folders under root and runs the viewer
// against the runtime; the folders go, with whatever the viewer left in them, however this ends.
ViewerRun RunOnce(int self, const NotebookExeLayout& layout, const std::string& name,
                  const std::string& root, RuntimeFolder& runtime, const sigset_t& viewerMask) {
    PrivateFolder notebookFolder(root, kNotebookTempPrefix);
    PrivateFolder viewerFolder(root, kViewerFolderPrefix);
    const std::string viewer = viewerFolder.File(kViewerProgramName);
    CopyOutToNewFile(self, layout.notebookOffset, layout.notebookSize, name,
                     notebookFolder.File(kPackedNotebookName), 0600);
    CopyOutToNewFile(self, layout.viewerOffset, layout.viewerSize, name, viewer, 0700);

    // Asked to stop while the notebook and the viewer were written out: the viewer is not started
    // at all.
    if (const int sig = TakePendingSignal())
        return {128 + sig, true, {}};
    // The viewer holds the folders' locks too: should this stub be killed, a sweep leaves the
    // folders of a viewer that still runs alone, and the runtime it runs against.
    notebookFolder.Lock().KeepAcrossExec();
    viewerFolder.Lock().KeepAcrossExec();
    runtime.lock.KeepAcrossExec();
    ShownPipe shown;
    // The viewer's messages are kept to tell why it could not start; they are passed on after.
    UniqueFd errors(memfd_create("viewer-errors", MFD_CLOEXEC));
    ViewerRun run;
    run.code =
        RunViewer(viewer, ViewerEnvironment(notebookFolder.Path(), runtime.path, shown.WriteFd()),
                  errors.Get(), viewerMask);
    run.shown = shown.Shown();
    if (errors.Valid())
        run.lastError = TellingLine(RelayErrors(errors.Get()));
    return run;
}

// Runs the notebook executable; returns the viewer's exit code and sets failure to the words for
// the user when the viewer could not start.
int RunNotebookExe(const sigset_t& viewerMask, std::string& failure) {
    const std::string name = OwnPath();
    UniqueFd self(open(kSelf, O_RDONLY | O_CLOEXEC));
    if (!self.Valid())
        ThrowSystemError("Cannot read", name, errno);
    // Everything is checked before anything is written.
    const NotebookExeLayout layout = ReadNotebookExeLayout(self.Get(), name);
    const RuntimePackHeader runtimeHeader =
        ReadRuntimeHeader(self.Get(), layout.runtimeOffset, layout.runtimeSize, name);
    CheckLibcVersion(runtimeHeader.libc, FindSystemLibc());
    CheckDisplay();
    const std::string root = WorkRoot();
    // What earlier runs that were killed left behind goes first: it may be what fills the disk.
    SweepStaleFolders(root);
    SweepUnusedRuntimes(root, kRuntimeKeptSeconds);
    const uint64_t runtimeNeeds =
        RuntimeIsReady(root, runtimeHeader) ? 0 : runtimeHeader.unpackedSize;
    CheckFreeSpace(root, layout.notebookSize + layout.viewerSize + runtimeNeeds, name);

    RuntimeFolder runtime = PrepareRuntime(root, self.Get(), layout.runtimeOffset,
                                           layout.runtimeSize, runtimeHeader, name, kStartCheck);
    ViewerRun run = RunOnce(self.Get(), layout, name, root, runtime, viewerMask);
    // A runtime damaged since it was checked is unpacked again, and the viewer given one more
    // start; one that is whole leaves the fault with the system.
    if (FailedToStart(run.code, run.shown) &&
        RepairRuntime(runtime, root, self.Get(), layout.runtimeOffset, layout.runtimeSize,
                      runtimeHeader, name)) {
        run = RunOnce(self.Get(), layout, name, root, runtime, viewerMask);
    }
    failure = StartFailure(run.code, run.lastError);
    return run.code;
}

}  // namespace
}  // namespace kn

int main() {
    const sigset_t viewerMask = kn::BlockStubSignals();
    // An ignored SIGCHLD inherited from our parent would reap the viewer before we could wait.
    std::signal(SIGCHLD, SIG_DFL);
    // The folders are gone before the user is told anything.
    std::string failure;
    int code = kn::kExitFailed;
    try {
        code = kn::RunNotebookExe(viewerMask, failure);
    } catch (const kn::CannotRunHere& e) {
        failure = e.what();
        code = kn::kExitCannotRunHere;
    } catch (const std::exception& e) {
        failure = e.what();
        code = kn::kExitFailed;
    }
    if (!failure.empty()) {
        if (const int sig = kn::TellUser(failure))
            code = 128 + sig;
    }
    return code;
}
