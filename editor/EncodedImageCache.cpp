/*
 * Keeps encoded image bytes as numbered files in a folder named "images", which is created on the
 * first Store. Each file belongs to a shared TCachedImageFile, and its destructor unlinks the
 * file, so a file lasts only as long as some holder keeps the pointer. Read loads the file's whole
 * content back.
 */
#include "editor/EncodedImageCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <string_view>
#include <vector>

#include "platform/base/Error.h"
#include "platform/codec/ImageCodec.h"

namespace kn {

TCachedImageFile::~TCachedImageFile() {
    ::unlink(path_.c_str());
}

QByteArray TCachedImageFile::Read() const {
    const std::vector<uint8_t> bytes = ReadWholeFile(path_);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

std::shared_ptr<TCachedImageFile> TEncodedImageCache::Store(std::span<const uint8_t> bytes) {
    if (!folder_)
        folder_.emplace("images");
    const std::string path = folder_->File(std::to_string(next_++) + ".img");
    // A cache file needs no sync: it does not outlive the program.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        ThrowSystemError("Cannot create the image copy", path, errno);
    // The owner object is made before writing, so a throw that follows unlinks the partial file.
    auto file = std::make_shared<TCachedImageFile>(path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 bytes is reported as ENOSPC.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ThrowSystemError("Cannot write the image copy", path, error);
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0)
        ThrowSystemError("Cannot write the image copy", path, errno);
    return file;
}

}  // namespace kn
