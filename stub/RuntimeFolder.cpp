#include "stub/RuntimeFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

std::string FolderName(const RuntimePackHeader& header) {
    return std::string(kRuntimeFolderPrefix) + header.id;
}

bool IsOwnFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

// A folder that is there but cannot be used gets a private folder's name, so that the sweep
// removes it once nobody uses it any more.
void MoveAside(const std::string& root, const std::string& folder) {
    std::string aside = JoinPath(root, std::string(kRuntimeUnpackPrefix) + ".XXXXXX");
    if (!mkdtemp(aside.data()))
        ThrowSystemError("Cannot replace", folder, errno);
    if (rename(folder.c_str(), aside.c_str()) != 0) {
        const int err = errno;
        rmdir(aside.c_str());
        ThrowSystemError("Cannot replace", folder, err);
    }
}

// The runtime folder, locked, when it is there, ours and whole.
bool TryUse(const std::string& root, const std::string& folder, FolderLock& lock) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    if (!IsOwnFolder(folder) || !LockExistingFolder(folder, lock) || !IsWholeRuntime(folder)) {
        lock.Release();
        MoveAside(root, folder);
        return false;
    }
    return true;
}

}  // namespace

bool RuntimeIsReady(const std::string& root, const RuntimePackHeader& header) {
    const std::string folder = JoinPath(root, FolderName(header));
    return IsOwnFolder(folder) && IsWholeRuntime(folder);
}

RuntimeFolder PrepareRuntime(const std::string& root, int fd, uint64_t offset, uint64_t size,
                             const RuntimePackHeader& header, const std::string& name) {
    // A sweep, which locks the cache root exclusively, waits until the folder is locked.
    UniqueFd guard(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!guard.Valid() || FlockRetrying(guard.Get(), LOCK_SH) != 0)
        ThrowSystemError("Cannot use the folder", root, errno);

    RuntimeFolder runtime{JoinPath(root, FolderName(header)), {}};
    if (TryUse(root, runtime.path, runtime.lock))
        return runtime;

    PrivateFolder unpacking(root, kRuntimeUnpackPrefix);
    UnpackRuntime(fd, offset, size, header, name, unpacking.Path());
    if (rename(unpacking.Path().c_str(), runtime.path.c_str()) == 0) {
        unpacking.Release();
    } else if (errno == EEXIST || errno == ENOTEMPTY) {
        // Another executable of the same build unpacked it meanwhile: its folder is used.
        unpacking.Remove();
    } else {
        ThrowSystemError("Cannot create", runtime.path, errno);
    }
    if (!TryUse(root, runtime.path, runtime.lock))
        throw Error("Cannot use the viewer's runtime in \"" + runtime.path + "\"");
    return runtime;
}

int SweepUnusedRuntimes(const std::string& root, time_t keptSeconds) {
    UniqueFd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rootFd.Valid() || FlockRetrying(rootFd.Get(), LOCK_EX) != 0)
        return 0;
    std::vector<std::string> names;
    {
        DIR* dir = opendir(root.c_str());
        if (!dir)
            return 0;
        while (const dirent* e = readdir(dir)) {
            const std::string entry = e->d_name;
            if (entry.rfind(kRuntimeFolderPrefix, 0) == 0)
                names.push_back(entry);
        }
        closedir(dir);
    }
    const time_t now = time(nullptr);
    int removed = 0;
    for (const std::string& entry : names) {
        const std::string folder = JoinPath(root, entry);
        struct stat st;
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        UniqueFd lock(open(JoinPath(folder, kFolderLockName).c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        time_t used = st.st_mtime;
        if (lock.Valid()) {
            if (fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
                FlockRetrying(lock.Get(), LOCK_EX | LOCK_NB) != 0)
                continue;  // in use, or not ours to judge
            used = st.st_mtime;
        }
        if (now - used >= keptSeconds && RemoveTree(folder))
            ++removed;
    }
    return removed;
}

}  // namespace kn
