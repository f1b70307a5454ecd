/*
 * Copies a byte range of an already open file into a newly created file, reading at explicit
 * offsets in pieces of at most 64 KiB. The target is created with mode 0600 and then given its
 * final mode by fchmod. Each failure raises an error that names the file involved.
 */
#include "stub/CopyOut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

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
        // Each pass reads at most one buffer, so 100000 bytes are copied as 65536 and then 34464.
        const size_t want = size < buffer.size() ? static_cast<size_t>(size) : buffer.size();
        const ssize_t n = ReadFullyAt(source, buffer.data(), want, offset);
        if (n < 0)
            ThrowSystemError("Cannot read", sourceName, errno);
        // A zero-byte read means the source ended before size bytes were copied.
        if (n == 0)
            throw Error("Cannot read \"" + sourceName + "\": it ends too early");
        if (!WriteFully(out.Get(), buffer.data(), static_cast<size_t>(n)))
            ThrowSystemError("Cannot write", target, errno);
        offset += static_cast<uint64_t>(n);
        size -= static_cast<uint64_t>(n);
    }
    if (out.Close() != 0)
        ThrowSystemError("Cannot write", target, errno);
}

}  // namespace kn
