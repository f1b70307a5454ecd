#include "notebook/EncodedImageCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/WholeFile.h"

namespace kn {

namespace {

uint64_t StatvfsFreeBytes(const std::string& folder) {
    struct statvfs st;
    if (::statvfs(folder.c_str(), &st) != 0)
        return std::numeric_limits<uint64_t>::max();  // unknown: the write itself will tell
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

std::string NoRoomText() {
    return "there is no room left in the cache folder \"" + CacheRootPath() + "\"";
}

}  // namespace

void TEncodedImageCache::ThrowWriteError(const std::string& path, int error) const {
    if (error == ENOSPC || error == EDQUOT)
        throw CacheFull(NoRoomText());
    ThrowSystemError("Cannot write the image copy", path, error);
}

TCachedImageFile::~TCachedImageFile() {
    ::unlink(path_.c_str());
}

std::vector<uint8_t> TCachedImageFile::Read() const {
    return ReadPrefix(std::numeric_limits<uint64_t>::max());
}

std::vector<uint8_t> TCachedImageFile::ReadPrefix(uint64_t length) const {
    const UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        ThrowSystemError("Cannot open the image copy", path_, errno);
    // The copy is ours and does not change while it is read: its size bounds the read.
    std::vector<uint8_t> bytes;
    if (!ReadFilePrefix(fd.Get(), length, bytes))
        ThrowSystemError("Cannot read the image copy", path_, errno);
    return bytes;
}

std::string TEncodedImageCache::NextPath() {
    std::lock_guard lock(mutex_);
    if (!folder_)
        folder_.emplace("images");
    return folder_->File(std::to_string(next_++) + ".img");
}

std::shared_ptr<TCachedImageFile> TEncodedImageCache::Adopt(const std::string& path) {
    const std::string target = NextPath();
    if (::rename(path.c_str(), target.c_str()) == 0)
        return std::make_shared<TCachedImageFile>(target);
    if (errno != EXDEV)
        ThrowSystemError("Cannot keep the image copy", target, errno);
    // Another file system: copied in pieces, never held whole.
    const UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid())
        ThrowSystemError("Cannot open", path, errno);
    UniqueFd out(
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.Valid())
        ThrowSystemError("Cannot create the image copy", target, errno);
    auto file = std::make_shared<TCachedImageFile>(target);
    std::vector<char> piece(1 << 20);
    int error = 0;
    for (;;) {
        const ssize_t n = ReadSome(in.Get(), piece.data(), piece.size());
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        if (!WriteFully(out.Get(), piece.data(), static_cast<size_t>(n))) {
            error = errno;
            break;
        }
    }
    if (out.Close() != 0 && error == 0)
        error = errno;
    if (error != 0)
        ThrowWriteError(target, error);
    ::unlink(path.c_str());
    return file;
}

std::pair<std::string, UniqueFd> TEncodedImageCache::CreateCopy(uint64_t size) {
    const std::string path = NextPath();
    // Refused before a byte is written: a copy cut short is of no use.
    const std::string folder = FolderOf(path);
    if ((freeSpace_ ? freeSpace_(folder) : StatvfsFreeBytes(folder)) < size)
        throw CacheFull(NoRoomText());
    // A cache file needs no sync: it does not outlive the program.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid())
        ThrowSystemError("Cannot create the image copy", path, errno);
    return {path, std::move(fd)};
}

void TEncodedImageCache::WriteRest(const std::string& path, UniqueFd fd,
                                   std::span<const uint8_t> bytes, size_t done) {
    if (!WriteFully(fd.Get(), bytes.data() + done, bytes.size() - done))
        ThrowWriteError(path, errno);
    if (fd.Close() != 0)
        ThrowWriteError(path, errno);
}

std::shared_ptr<TCachedImageFile> TEncodedImageCache::Store(std::span<const uint8_t> bytes) {
    auto [path, fd] = CreateCopy(bytes.size());
    auto file = std::make_shared<TCachedImageFile>(path);
    WriteRest(path, std::move(fd), bytes, 0);
    return file;
}

std::shared_ptr<TCachedImageFile> TEncodedImageCache::Store(std::span<const uint8_t> bytes,
                                                            int source) {
    auto [path, fd] = CreateCopy(bytes.size());
    auto file = std::make_shared<TCachedImageFile>(path);
    // The kernel copies file to file without the bytes passing through the program; on a
    // file system that shares blocks it copies nothing at all. Where it cannot (another file
    // system on an older kernel, a source that is no regular file, a file cut short since it
    // was read), the rest is written from the bytes read.
    off_t offset = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t want = bytes.size() - done;
        const int out = fd.Get();
        const ssize_t n = RetryInterrupted([&] {
            return copyRange_ ? copyRange_(source, &offset, out, want)
                              : ::copy_file_range(source, &offset, out, nullptr, want, 0);
        });
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT))
            ThrowWriteError(path, errno);
        if (n <= 0)
            break;  // not supported here, or the source ended early: memory has the rest
        done += static_cast<size_t>(std::min<size_t>(static_cast<size_t>(n), want));
    }
    // The write continues where the kernel's copy ended: the file offset of `fd` is there.
    if (done < bytes.size() && ::lseek(fd.Get(), static_cast<off_t>(done), SEEK_SET) < 0)
        ThrowWriteError(path, errno);
    WriteRest(path, std::move(fd), bytes, done);
    return file;
}

}  // namespace kn
