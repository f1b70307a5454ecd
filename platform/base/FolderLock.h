#pragma once

#include <string>
#include <string_view>

#include "platform/base/UniqueFd.h"

namespace kn {

// Every private folder holds a lock file that the processes using the folder keep a shared
// flock(2) on. The system lets go of a lock when the last process holding it ends, however it
// ends, so a folder whose lock nobody holds was left behind by a process that was killed.
inline constexpr char kFolderLockName[] = ".lock";

// flock(2), tried again when a signal interrupts it; 0 or -1 with errno set.
int FlockRetrying(int fd, int operation);

// A shared lock on the lock file of one folder, held while the object lives.
class FolderLock {
public:
    FolderLock() = default;

    bool Held() const { return fd_.Valid(); }
    // Programs this process starts from now on hold the lock as well (the descriptor stays open
    // across exec), so the folder stays in use while they run, even after this process is gone.
    void KeepAcrossExec();
    // Lets go of the lock now.
    void Release() noexcept;

private:
    friend std::string MakeLockedFolder(const std::string&, std::string_view, FolderLock&);
    friend bool LockExistingFolder(const std::string&, FolderLock&);
    explicit FolderLock(int fd) : fd_(fd) {}
    UniqueFd fd_;
};

// Makes a fresh folder "<prefix>.XXXXXX" (mode 0700) under parent with its lock file, locked
// into `lock`, and returns its path. While it does so it holds a shared lock on the parent
// itself, so that a sweep, which takes that lock exclusively, never finds the folder before its
// lock is held. Raises kn::Error naming the parent when anything fails; nothing is left then.
std::string MakeLockedFolder(const std::string& parent, std::string_view prefix, FolderLock& lock);

// Takes a shared lock on the lock file of an existing folder (one that MakeLockedFolder made,
// since renamed, for example) into `lock` and marks the lock file as used now. False, with
// nothing held, when the folder has no lock file of its own (a symbolic link is not followed).
bool LockExistingFolder(const std::string& folder, FolderLock& lock);

// Removes the folders directly under root that MakeLockedFolder made (names "<prefix>.XXXXXX")
// and whose lock nobody holds, or that have no lock file at all: what killed processes left.
// Entries that are not real folders of this user (files, symbolic links, folders of others) are
// left alone, nothing outside root is touched and no link is followed. Never raises; returns the
// number of folders removed.
int SweepStaleFolders(const std::string& root);

}  // namespace kn
