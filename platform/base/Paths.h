#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/FolderLock.h"

namespace kn {

// Joins a folder and a name with exactly one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// The last element of a path ("a/b/c.jpg" gives "c.jpg").
std::string FileNameOf(std::string_view path);

// The folder part of a path without its trailing "/" ("a/b/c.jpg" gives "a/b", "c.jpg" gives ".").
std::string FolderOf(std::string_view path);

// True for a name that can stand as one element of a path: not empty, not "." or "..", and
// holding no "/", "\" or NUL.
bool IsBareFileName(std::string_view name);

// The home folder of the user with this uid in a password file ("name:password:uid:gid:gecos:
// home:shell" lines), or "" when the file has no such user or names no absolute folder. The file
// is read directly and no name service is asked: the stub, which is linked statically, must not
// load the system's name-service modules.
std::string PasswordFileHome(uid_t uid, const std::string& passwordFile = "/etc/passwd");

// The user's home folder: $HOME when it names an absolute folder, else this user's entry in
// /etc/passwd. Raises kn::Error when neither tells.
std::string HomeFolder();

// The path ${XDG_CACHE_HOME:-$HOME/.cache}/kelvonotebook, neither created nor checked. Raises
// kn::Error when no home folder is known (HomeFolder) and XDG_CACHE_HOME names no absolute folder.
std::string CacheRootPath();

// ${XDG_CACHE_HOME:-$HOME/.cache}/kelvonotebook, created with mode 0700 when missing. Raises
// kn::Error when it is a symbolic link, not a folder, not owned by this user, or writable by
// others (anyone could then put folders there or take ours away).
std::string CacheRoot();

// The folder a notebook executable works in when the cache's file system does not let programs
// run: kelvonotebook under $XDG_RUNTIME_DIR. "" when that variable names no absolute folder.
std::string RuntimeDirRootPath();

// RuntimeDirRootPath(), created with mode 0700 when missing and checked as CacheRoot() checks its
// folder; $XDG_RUNTIME_DIR itself must be there. Raises kn::Error otherwise.
std::string RuntimeDirRoot();

// Whether programs may be started from files on the file system that holds path (it is not
// mounted noexec). True when the system does not tell.
bool AllowsPrograms(const std::string& path);

// A folder of this program's own under the cache root (mode 0700, a fresh unique name that
// starts with the given prefix), removed with everything in it when the object goes away. It
// holds a lock file that this process keeps locked while the object lives, so that a sweep of
// the cache root (SweepStaleFolders) leaves it alone. A folder that cannot be removed is
// reported as "Could NOT delete <path>" through the notifier.
class PrivateFolder {
public:
    explicit PrivateFolder(std::string_view prefix);
    // Makes the folder under another parent folder instead of the cache root.
    PrivateFolder(std::string_view parent, std::string_view prefix);
    ~PrivateFolder();

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const { return JoinPath(path_, name); }

    // Removes the folder now; the object then holds no folder.
    void Remove() noexcept;
    // Hands the folder over to the caller: it is no longer removed by this object, whose lock on
    // it goes.
    std::string Release() noexcept;

    FolderLock& Lock() { return lock_; }

private:
    std::string path_;
    FolderLock lock_;
};

// Replaces the removal of each file of a private folder, which is unlinkat(2) (0, or -1 with
// errno): tests make a file resist removal with it, which root cannot provoke with permissions.
// An empty function puts unlinkat(2) back.
void SetPrivateFolderUnlinkForTesting(std::function<int(int folderFd, const char* name)> unlink);

}  // namespace kn
