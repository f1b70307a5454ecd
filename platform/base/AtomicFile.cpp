#include "platform/base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

// Writes all of [data, data + size) to fd, at `offset` when it is not negative, else at the file's
// position. Raises kn::Error naming target.
void WriteAll(int fd, const unsigned char* data, size_t size, off_t offset,
              const std::string& target) {
    const bool written = offset < 0 ? WriteFully(fd, data, size)
                                    : WriteFullyAt(fd, data, size, static_cast<uint64_t>(offset));
    if (!written)
        ThrowSystemError("Cannot write", target, errno);
}

constexpr size_t kBufferSize = 1 << 16;
// How much WriteBackEarly lets reach the file before the disk is started on it.
constexpr unsigned long long kWriteBackStep = 4 << 20;
constexpr std::string_view kSaveMarker = ".kelvo-save-";
constexpr size_t kRandomPart = 6;  // mkostemp's XXXXXX
// ".", the marker and the random part must fit a file name of 255 bytes beside the target's.
constexpr size_t kMaxStemName = 255 - 1 - kSaveMarker.size() - kRandomPart;

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// What every temporary file of one target starts with.
std::string TempStem(const std::string& target) {
    const std::string name = FileNameOf(target);
    return "." + name.substr(0, kMaxStemName) + std::string(kSaveMarker);
}

// Removes the temporary files of earlier saves of this target that nobody is writing any more
// (their lock is free): a save that was killed. Failures are ignored; this only tidies up.
void RemoveStaleTemps(const std::string& folder, const std::string& stem) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() == stem.size() + kRandomPart && name.starts_with(stem))
            names.emplace_back(name);
    }
    const int dirFd = dirfd(dir);
    for (const std::string& name : names) {
        const UniqueFd fd(
            openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.Valid())
            continue;
        struct stat held;
        struct stat named;
        if (fstat(fd.Get(), &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            FlockRetrying(fd.Get(), LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlinkat(dirFd, name.c_str(), 0);
        }
    }
    closedir(dir);
}

}  // namespace

AtomicFile::AtomicFile(std::string target, mode_t mode, bool forceMode)
    : target_(std::move(target)), mode_(mode & ~CurrentUmask() & 07777) {
    CheckTarget(target_);
    struct stat st;
    if (lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !forceMode)
        mode_ = st.st_mode & 07777;
    const std::string folder = FolderOf(target_);
    const std::string stem = TempStem(target_);
    RemoveStaleTemps(folder, stem);
    // The lock tells a later save that this file is being written. A file that such a save took
    // for a leftover between its creation and the lock is gone (no links): make another.
    for (int attempt = 0; !fd_.Valid() && attempt < 3; ++attempt) {
        tempPath_ = JoinPath(folder, stem + "XXXXXX");
        fd_.Reset(mkostemp(tempPath_.data(), O_CLOEXEC));
        if (!fd_.Valid()) {
            const int err = errno;
            tempPath_.clear();
            ThrowSystemError("Cannot create", target_, err);
        }
        struct stat own;
        const bool locked = FlockRetrying(fd_.Get(), LOCK_EX) == 0;
        if (locked && fstat(fd_.Get(), &own) == 0 && own.st_nlink > 0)
            break;
        if (!locked)
            unlink(tempPath_.c_str());
        fd_.Reset();
    }
    if (!fd_.Valid()) {
        tempPath_.clear();
        throw Error("Cannot create \"" + target_ + "\": its temporary file kept disappearing");
    }
    buffer_.reserve(kBufferSize);
}

void AtomicFile::CheckTarget(const std::string& target) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
        // Said before anything is made: the system's own words would name a replacement that
        // was never going to happen.
        const int err = errno;
        if (err == ENAMETOOLONG && FileNameOf(target).size() > NAME_MAX)
            throw Error("\"" + FileNameOf(target) + "\" is too long for a file name.");
        if (err == ENAMETOOLONG)
            ThrowSystemError("Cannot write", target, err);
        return;
    }
    if (S_ISDIR(st.st_mode))
        throw Error("Cannot write \"" + target + "\": it is a folder");
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        throw Error("\"" + FileNameOf(target) + "\" is read-only.");
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() noexcept {
    fd_.Reset();
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void AtomicFile::Write(const void* data, size_t size) {
    if (!fd_.Valid())
        throw Error("Cannot write \"" + target_ + "\": the file is closed");
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (buffer_.size() + size <= kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        written_ += size;
        return;
    }
    Flush();
    written_ += size;
    if (size < kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return;
    }
    WriteAll(fd_.Get(), bytes, size, -1, target_);
    StartWriteBack();
}

void AtomicFile::Flush() {
    WriteAll(fd_.Get(), buffer_.data(), buffer_.size(), -1, target_);
    buffer_.clear();
    StartWriteBack();
}

void AtomicFile::StartWriteBack() {
    // What is in the file: every byte written but those still buffered.
    const unsigned long long inFile = written_ - buffer_.size();
    if (!writeBackEarly_ || inFile - writeBackFrom_ < kWriteBackStep)
        return;
    // Only a start: a failure of the disk is reported by Commit's flush, as without it.
    sync_file_range(fd_.Get(), static_cast<off_t>(writeBackFrom_),
                    static_cast<off_t>(inFile - writeBackFrom_), SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = inFile;
}

void AtomicFile::Finish() {
    if (!fd_.Valid())
        throw Error("Cannot write \"" + target_ + "\": the file is closed");
    Flush();
    if (fchmod(fd_.Get(), mode_) != 0)
        ThrowSystemError("Cannot write", target_, errno);
}

void AtomicFile::WriteAt(unsigned long long offset, const void* data, size_t size) {
    if (!fd_.Valid())
        throw Error("Cannot write \"" + target_ + "\": the file is closed");
    if (offset > written_ || written_ - offset < size)
        throw Error("Cannot write \"" + target_ + "\": a change past what was written");
    Flush();
    WriteAll(fd_.Get(), static_cast<const unsigned char*>(data), size, static_cast<off_t>(offset),
             target_);
}

void AtomicFile::Commit() {
    CommitSynced(true);
}

void AtomicFile::CommitStaged() {
    CommitSynced(false);
}

void AtomicFile::CommitSynced(bool sync) {
    Finish();
    if (sync && fsync(fd_.Get()) != 0)
        ThrowSystemError("Cannot write", target_, errno);
    if (fd_.Close() != 0)
        ThrowSystemError("Cannot write", target_, errno);
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
        ThrowSystemError("Cannot replace", target_, errno);
    }
    tempPath_.clear();
}

bool AtomicFile::CommitNew(const std::string& target) {
    Finish();
    // The lock stays on the open file until the name is given, so no sweep takes it for a
    // leftover meanwhile.
    if (renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        if (err == EEXIST)
            return false;
        if (err != EINVAL && err != ENOSYS)
            ThrowSystemError("Cannot create", target, err);
        // A file system without the exclusive rename: a hard link is made only where no name
        // stands, then the temporary name goes.
        if (link(tempPath_.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST)
                return false;
            ThrowSystemError("Cannot create", target, errno);
        }
        unlink(tempPath_.c_str());
    }
    tempPath_.clear();
    if (fd_.Close() != 0) {
        // The data may not all have reached the file: what holds it now is no whole file.
        const int err = errno;
        unlink(target.c_str());
        ThrowSystemError("Cannot write", target, err);
    }
    return true;
}

}  // namespace kn
