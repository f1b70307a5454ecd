// The program at the head of every notebook executable. It reads the packed notebook and the
// viewer program that the editor joined behind its own bytes, places them in private folders
// under the cache root (after removing what killed runs left there), runs the viewer, and cleans
// up after it.

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "notebook/NotebookExeNames.h"
#include "notebook/UniqueFd.h"
#include "platform/base/Error.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Paths.h"
#include "stub/CopyOut.h"
#include "stub/ExeLayout.h"
#include "stub/ViewerProcess.h"

namespace kn {
namespace {

constexpr char kSelf[] = "/proc/self/exe";

// The executable's path for messages.
std::string OwnPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(kSelf, buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return kSelf;
    return std::string(buffer, static_cast<size_t>(n));
}

// The notebook and the viewer are written out only when the cache's file system has room for
// both.
void CheckFreeSpace(const std::string& root, uint64_t needed, const std::string& name) {
    struct statvfs st;
    if (statvfs(root.c_str(), &st) != 0)
        return;  // unknown: the writes will tell
    const uint64_t free = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    if (needed > free) {
        constexpr double kMb = 1 << 20;
        char text[160];
        std::snprintf(text, sizeof text, "it needs %.1f MB in \"%s\", which has %.1f MB free",
                      static_cast<double>(needed) / kMb, root.c_str(),
                      static_cast<double>(free) / kMb);
        throw Error("Cannot run \"" + name + "\": " + text);
    }
}

int RunNotebookExe(const sigset_t& viewerMask) {
    const std::string name = OwnPath();
    UniqueFd self(open(kSelf, O_RDONLY | O_CLOEXEC));
    if (!self.Valid())
        ThrowSystemError("Cannot read", name, errno);
    // Everything is checked before anything is written.
    const NotebookExeLayout layout = ReadNotebookExeLayout(self.Get(), name);
    // What earlier runs that were killed left behind goes first: it may be what fills the disk.
    const std::string root = CacheRoot();
    SweepStaleFolders(root);
    CheckFreeSpace(root, layout.notebookSize + layout.viewerSize, name);

    // Declared in this order so that both folders go, with whatever the viewer left in them,
    // however this function ends.
    PrivateFolder notebookFolder(kNotebookTempPrefix);
    PrivateFolder viewerFolder(kViewerFolderPrefix);
    const std::string viewer = viewerFolder.File(kViewerProgramName);
    CopyOutToNewFile(self.Get(), layout.notebookOffset, layout.notebookSize, name,
                     notebookFolder.File(kPackedNotebookName), 0600);
    CopyOutToNewFile(self.Get(), layout.viewerOffset, layout.viewerSize, name, viewer, 0700);
    self.Close();

    // Asked to stop while the notebook and the viewer were written out: the viewer is not started
    // at all.
    if (const int sig = TakePendingSignal())
        return 128 + sig;
    // The viewer holds the folders' locks too: should this stub be killed, a sweep leaves the
    // folders of a viewer that still runs alone.
    notebookFolder.Lock().KeepAcrossExec();
    viewerFolder.Lock().KeepAcrossExec();
    return RunViewer(viewer, notebookFolder.Path(), viewerMask);
}

}  // namespace
}  // namespace kn

int main() {
    const sigset_t viewerMask = kn::BlockStubSignals();
    // An ignored SIGCHLD inherited from our parent would reap the viewer before we could wait.
    std::signal(SIGCHLD, SIG_DFL);
    try {
        return kn::RunNotebookExe(viewerMask);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
