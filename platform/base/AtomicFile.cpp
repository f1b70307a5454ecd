#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

constexpr size_t kBufferSize = 1 << 16;

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

AtomicFile::AtomicFile(std::string target, mode_t mode, bool forceMode)
    : target_(std::move(target)), mode_(mode & ~CurrentUmask() & 07777) {
    struct stat st;
    if (lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw Error("Cannot write \"" + target_ + "\": it is a folder");
        if (S_ISREG(st.st_mode) && !forceMode)
            mode_ = st.st_mode & 07777;
    }
    tempPath_ = JoinPath(FolderOf(target_), "." + FileNameOf(target_) + ".XXXXXX");
    fd_ = mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        tempPath_.clear();
        ThrowSystemError("Cannot create", target_, err);
    }
    buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() noexcept {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void AtomicFile::Write(const void* data, size_t size) {
    if (fd_ < 0)
        throw Error("Cannot write \"" + target_ + "\": the file is closed");
    const auto* bytes = static_cast<const unsigned char*>(data);
    written_ += size;
    if (buffer_.size() + size <= kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return;
    }
    Flush();
    if (size < kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError("Cannot write", target_, errno);
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void AtomicFile::Flush() {
    const unsigned char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError("Cannot write", target_, errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    buffer_.clear();
}

void AtomicFile::Commit() {
    if (fd_ < 0)
        throw Error("Cannot write \"" + target_ + "\": the file is closed");
    Flush();
    if (fchmod(fd_, mode_) != 0)
        ThrowSystemError("Cannot write", target_, errno);
    if (fsync(fd_) != 0)
        ThrowSystemError("Cannot write", target_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        ThrowSystemError("Cannot write", target_, errno);
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
        ThrowSystemError("Cannot replace", target_, errno);
    }
    tempPath_.clear();
}

}  // namespace kn
