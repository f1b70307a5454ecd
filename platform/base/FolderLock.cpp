#include "platform/base/FolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

// An open descriptor closed on every way out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Take() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// mkdtemp's names: the prefix, a dot, six letters or digits.
bool IsPrivateFolderName(const std::string& name) {
    constexpr size_t kSuffix = 7;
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
bool IsStale(int rootFd, const std::string& name, Fd& held) {
    struct stat st;
    if (fstatat(rootFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid()) {
        return false;
    }
    Fd folder(openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid())
        return false;
    Fd lock(openat(folder.Get(), kFolderLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!lock.Valid())
        return errno == ENOENT;
    if (fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (FlockRetrying(lock.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;  // someone holds it: the folder is in use
    held.Reset(lock.Take());
    return true;
}

}  // namespace

int FlockRetrying(int fd, int operation) {
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

FolderLock::~FolderLock() {
    Release();
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void FolderLock::KeepAcrossExec() {
    if (fd_ >= 0)
        fcntl(fd_, F_SETFD, 0);
}

void FolderLock::Release() noexcept {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

std::string MakeLockedFolder(const std::string& parent, std::string_view prefix, FolderLock& lock) {
    Fd guard(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!guard.Valid() || FlockRetrying(guard.Get(), LOCK_SH) != 0)
        ThrowSystemError("Cannot create a temporary folder in", parent, errno);

    std::string path = JoinPath(parent, std::string(prefix) + ".XXXXXX");
    if (!mkdtemp(path.data()))
        ThrowSystemError("Cannot create a temporary folder in", parent, errno);
    Fd file(open(JoinPath(path, kFolderLockName).c_str(),
                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid() || FlockRetrying(file.Get(), LOCK_SH) != 0) {
        const int err = errno;
        RemoveTree(path);
        ThrowSystemError("Cannot create a temporary folder in", parent, err);
    }
    lock = FolderLock(file.Take());
    return path;
}

bool LockExistingFolder(const std::string& folder, FolderLock& lock) {
    Fd file(open(JoinPath(folder, kFolderLockName).c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!file.Valid() || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || FlockRetrying(file.Get(), LOCK_SH) != 0) {
        return false;
    }
    futimens(file.Get(), nullptr);
    lock = FolderLock(file.Take());
    return true;
}

int SweepStaleFolders(const std::string& root) {
    Fd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rootFd.Valid())
        return 0;
    // No folder is being made while the sweep looks: a new folder is never taken for a leftover.
    if (FlockRetrying(rootFd.Get(), LOCK_EX) != 0)
        return 0;
    std::vector<std::string> names;
    {
        Fd listing(openat(rootFd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* dir = listing.Valid() ? fdopendir(listing.Take()) : nullptr;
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
        Fd held(-1);
        if (IsStale(rootFd.Get(), name, held) && RemoveTree(JoinPath(root, name)))
            ++removed;
    }
    return removed;
}

}  // namespace kn
