#include "stub/CopyOut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "notebook/UniqueFd.h"
#include "platform/base/Error.h"

namespace kn {

void CopyOutToNewFile(int source, uint64_t offset, uint64_t size, const std::string& sourceName,
                      const std::string& target, mode_t mode) {
    UniqueFd out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.Valid())
        ThrowSystemError("Cannot create", target, errno);
    // The umask must not take the owner's execute bit from the viewer program.
    if (fchmod(out.Get(), mode) != 0)
        ThrowSystemError("Cannot create", target, errno);

    std::vector<char> buffer(64 * 1024);
    while (size > 0) {
        const size_t want = size < buffer.size() ? static_cast<size_t>(size) : buffer.size();
        const ssize_t n = pread(source, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError("Cannot read", sourceName, errno);
        }
        if (n == 0)
            throw Error("Cannot read \"" + sourceName + "\": it ends too early");
        const char* p = buffer.data();
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            const ssize_t w = write(out.Get(), p, left);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ThrowSystemError("Cannot write", target, errno);
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        offset += static_cast<uint64_t>(n);
        size -= static_cast<uint64_t>(n);
    }
    if (out.Close() != 0)
        ThrowSystemError("Cannot write", target, errno);
}

}  // namespace kn
