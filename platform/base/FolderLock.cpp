/*
 * Makes private folders whose use is marked by a shared flock on a lock file inside them, and
 * removes folders that no process marks. MakeLockedFolder holds a shared lock on the parent while
 * it creates a folder and locks its lock file. SweepStaleFolders takes an exclusive lock on that
 * parent first, so it waits until any creation has its lock in place. LockExistingFolder adds a
 * shared lock to a folder already there. A sweep removes only folders whose lock file is missing
 * or can be locked exclusively at once.
 */
#include "platform/base/FolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

// mkdtemp's names: the prefix, a dot, six letters or digits.
bool IsPrivateFolderName(const std::string& name) {
    constexpr size_t kSuffix = 7;
    // kSuffix counts the dot and six characters: "notes.a1B2c3" has 12 characters, the dot at
    // index 5, and letters or digits at indexes 6 through 11.
    if (name.size() <= kSuffix || name[name.size() - kSuffix] != '.')
        return false;
    for (size_t i = name.size() - kSuffix + 1; i < name.size(); ++i) {
        const char c = name[i];
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

// Whether the folder `name` of the open root is a leftover: a real folder of this user whose
// lock file is missing or locked by nobody. The lock, when there is one, stays taken in `held`
// until the folder is gone.
bool IsStale(int rootFd, const std::string& name, UniqueFd& held) {
    struct stat st;
    if (fstatat(rootFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid()) {
        return false;
    }
    UniqueFd folder(openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid())
        return false;
    UniqueFd lock(
        openat(folder.Get(), kFolderLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!lock.Valid())
        return errno == ENOENT;
    if (fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (FlockRetrying(lock.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;  // someone holds it: the folder is in use
    // held keeps the exclusive lock until the caller has removed the folder, so a
    // LockExistingFolder cannot take its shared lock in the meantime.
    held = std::move(lock);
    return true;
}

}  // namespace

int FlockRetrying(int fd, int operation) {
    return RetryInterrupted([&] { return flock(fd, operation); });
}

void FolderLock::KeepAcrossExec() {
    if (fd_.Valid())
        fcntl(fd_.Get(), F_SETFD, 0);
}

void FolderLock::Release() noexcept {
    fd_.Reset();
}

std::string MakeLockedFolder(const std::string& parent, std::string_view prefix, FolderLock& lock) {
    UniqueFd guard(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!guard.Valid() || FlockRetrying(guard.Get(), LOCK_SH) != 0)
        ThrowSystemError("Cannot create a temporary folder in", parent, errno);

    std::string path = JoinPath(parent, std::string(prefix) + ".XXXXXX");
    if (!mkdtemp(path.data()))
        ThrowSystemError("Cannot create a temporary folder in", parent, errno);
    UniqueFd file(open(JoinPath(path, kFolderLockName).c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid() || FlockRetrying(file.Get(), LOCK_SH) != 0) {
        // errno is saved because RemoveTree may change it.
        const int err = errno;
        RemoveTree(path);
        ThrowSystemError("Cannot create a temporary folder in", parent, err);
    }
    lock = FolderLock(file.Release());
    // Returning closes guard, which ends the shared lock on the parent only after the new folder's
    // own lock is held.
    return path;
}

bool LockExistingFolder(const std::string& folder, FolderLock& lock) {
    UniqueFd file(open(JoinPath(folder, kFolderLockName).c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!file.Valid() || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || FlockRetrying(file.Get(), LOCK_SH) != 0) {
        return false;
    }
    futimens(file.Get(), nullptr);
    lock = FolderLock(file.Release());
    return true;
}

int SweepStaleFolders(const std::string& root) {
    UniqueFd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rootFd.Valid())
        return 0;
    // No folder is being made while the sweep looks: a new folder is never taken for a leftover.
    if (FlockRetrying(rootFd.Get(), LOCK_EX) != 0)
        return 0;
    std::vector<std::string> names;
    {
        // A second descriptor is used for the listing, because fdopendir takes ownership of it
        // while rootFd must stay open and locked for the removals.
        UniqueFd listing(openat(rootFd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* dir = listing.Valid() ? fdopendir(listing.Release()) : nullptr;
        if (!dir)
            return 0;
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (IsPrivateFolderName(name))
                names.push_back(name);
        }
        closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : names) {
        UniqueFd held;
        if (IsStale(rootFd.Get(), name, held) && RemoveTree(JoinPath(root, name)))
            ++removed;
    }
    return removed;
}

}  // namespace kn
