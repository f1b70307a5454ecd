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

// The name-th folder a runtime of this pack may take (RuntimeFolder.h).
std::string FolderPath(const std::string& root, const RuntimePackHeader& header, int name) {
    std::string folder = std::string(kRuntimeFolderPrefix) + header.id;
    if (name > 0)
        folder += "-" + std::to_string(name + 1);
    return JoinPath(root, folder);
}

// What stands at a runtime folder's path.
enum class Occupant { Nothing, Ours, Other };

Occupant OccupantOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Occupant::Nothing : Occupant::Other;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() ? Occupant::Ours : Occupant::Other;
}

bool IsPrivate(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && (st.st_mode & 07777) == 0700;
}

// A folder of ours that cannot be used gets a private folder's name, so that the sweep removes it
// once nobody uses it any more.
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

// Our folder at path, locked, when it is whole; otherwise it is moved aside and false returned.
bool TryUse(const std::string& root, const std::string& path, RuntimeCheck check,
            FolderLock& lock) {
    if (IsPrivate(path) && LockExistingFolder(path, lock) && IsWholeRuntime(path, check))
        return true;
    lock.Release();
    MoveAside(root, path);
    return false;
}

// Unpacks the pack into a private folder renamed to path once whole. False when another
// executable made path meanwhile (what was unpacked here is gone then).
bool UnpackTo(const std::string& root, const std::string& path, int fd, uint64_t offset,
              uint64_t size, const RuntimePackHeader& header, const std::string& name) {
    PrivateFolder unpacking(root, kRuntimeUnpackPrefix);
    UnpackRuntime(fd, offset, size, header, name, unpacking.Path());
    if (rename(unpacking.Path().c_str(), path.c_str()) == 0) {
        unpacking.Release();
        return true;
    }
    if (errno == EEXIST || errno == ENOTEMPTY || errno == ENOTDIR || errno == EISDIR)
        return false;
    ThrowSystemError("Cannot create", path, errno);
}

}  // namespace

bool RuntimeIsReady(const std::string& root, const RuntimePackHeader& header) {
    for (int n = 0; n < kRuntimeFolderNames; ++n) {
        const std::string path = FolderPath(root, header, n);
        switch (OccupantOf(path)) {
            case Occupant::Other:
                continue;
            case Occupant::Ours:
                return IsPrivate(path) && IsWholeRuntime(path, RuntimeCheck::Sizes);
            case Occupant::Nothing:
                return false;
        }
    }
    return false;
}

RuntimeFolder PrepareRuntime(const std::string& root, int fd, uint64_t offset, uint64_t size,
                             const RuntimePackHeader& header, const std::string& name,
                             RuntimeCheck check) {
    // A sweep, which locks the root exclusively, waits until the folder is locked.
    UniqueFd guard(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!guard.Valid() || FlockRetrying(guard.Get(), LOCK_SH) != 0)
        ThrowSystemError("Cannot use the folder", root, errno);

    RuntimeFolder runtime;
    for (int n = 0; n < kRuntimeFolderNames; ++n) {
        runtime.path = FolderPath(root, header, n);
        // Each name is looked at twice at most: another executable may unpack the same runtime
        // at the same time, and the second look takes its folder.
        for (int look = 0; look < 2; ++look) {
            const Occupant occupant = OccupantOf(runtime.path);
            if (occupant == Occupant::Other)
                break;
            if (occupant == Occupant::Ours && TryUse(root, runtime.path, check, runtime.lock))
                return runtime;
            if (UnpackTo(root, runtime.path, fd, offset, size, header, name) &&
                TryUse(root, runtime.path, RuntimeCheck::Sizes, runtime.lock))
                return runtime;
        }
    }
    throw Error("Cannot unpack the viewer's runtime: the names \"" + FolderPath(root, header, 0) +
                "\" and its " + std::to_string(kRuntimeFolderNames - 1) +
                " alternatives are taken by what is not a folder of yours");
}

bool RepairRuntime(RuntimeFolder& runtime, const std::string& root, int fd, uint64_t offset,
                   uint64_t size, const RuntimePackHeader& header, const std::string& name) {
    if (IsWholeRuntime(runtime.path, RuntimeCheck::Content))
        return false;
    runtime.lock.Release();
    runtime = PrepareRuntime(root, fd, offset, size, header, name, RuntimeCheck::Content);
    return true;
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
