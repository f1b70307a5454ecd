/*
 * Checks that a folder the stub of a notebook executable names is one it could have made, before
 * the viewer uses it. CheckStubFolder first checks the path's text (name prefix, parent folder),
 * then the file itself through lstat (link, type, owner, mode), then the root that holds it, and
 * raises an Error quoting the path exactly as given. StubStagingFolder reads the staging variable
 * and returns its value only once that check passes.
 */
#include "notebook/StubFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

std::string OctalMode(mode_t mode) {
    char text[8];
    // Only the permission and special bits are kept; at most four octal digits plus the NUL fit in
    // the buffer, e.g. 0755 gives "0755".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

void CheckStubFolder(const std::string& given) {
    // Trailing slashes are dropped so FileNameOf and FolderOf see the last element:
    // "/c/KelvoNotebook_Temp1//" becomes "/c/KelvoNotebook_Temp1", while "/" stays as it is.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto refuse = [&](const std::string& why) {
        throw Error("The folder \"" + given + "\" was not made for this viewer: " + why);
    };
    const std::string name = FileNameOf(path);
    if (!IsBareFileName(name) || name.rfind(kNotebookTempPrefix, 0) != 0)
        refuse("its name does not start with \"" + std::string(kNotebookTempPrefix) + "\"");
    // The stub works in the cache root, or under $XDG_RUNTIME_DIR when the cache's file system
    // does not let programs run.
    const std::string root = CacheRootPath();
    const std::string runtimeDirRoot = RuntimeDirRootPath();
    // When there is no runtime root (empty), only the cache root is accepted.
    const bool inRuntimeDir = !runtimeDirRoot.empty() && FolderOf(path) == runtimeDirRoot;
    if (FolderOf(path) != root && !inRuntimeDir)
        refuse("it is not in the cache folder \"" + root + "\"");

    struct stat st;
    // lstat does not follow a link, so a link is reported as one instead of as its target.
    if (lstat(path.c_str(), &st) != 0)
        refuse(SystemErrorText("cannot read it", "", errno));
    if (S_ISLNK(st.st_mode))
        refuse("it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        refuse("it is not a folder");
    if (st.st_uid != geteuid())
        refuse("it belongs to another user");
    // The mode must be exactly 0700: setuid, setgid and sticky bits count too, so 01700 is
    // refused.
    if ((st.st_mode & 07777) != 0700)
        refuse("it is open to others (mode " + OctalMode(st.st_mode) + ")");
    // The root exists now (it holds the folder); this checks it is ours and no link.
    if (inRuntimeDir)
        RuntimeDirRoot();
    else
        CacheRoot();
}

std::string StubStagingFolder() {
    return StubStagingFolder(std::getenv(kStagingVariable));
}

std::string StubStagingFolder(const char* staging) {
    // An empty value is refused like an unset one.
    if (!staging || !*staging) {
        throw Error(std::string("The notebook cannot be opened: this viewer shows notebooks only "
                                "when a notebook executable starts it (") +
                    kStagingVariable + " is not set)");
    }
    CheckStubFolder(staging);
    return staging;
}

}  // namespace kn
