/*
 * Reads files, or a leading part of one, into byte vectors. ReadWholeFile opens the path and hands
 * the descriptor to ReadWholeOpenFile, which enforces the byte cap both before and during the
 * read. ReadFilePrefix reads through ReadFullyAt at offset 0 and reports failure by its result
 * rather than by throwing.
 */
#include "platform/base/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

namespace kn {

std::vector<uint8_t> ReadWholeOpenFile(int fd, const std::string& path, uint64_t maxBytes,
                                       const std::string& tooLarge) {
    std::vector<uint8_t> bytes;
    // What the file holds now past the position sizes the buffer; a file that grows meanwhile is
    // still read whole.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // When lseek fails it returns -1, which is clamped to 0, so the size is counted from the
        // start of the file; a position past the end makes left negative, and that is clamped to 0
        // as well.
        const off_t position = std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
        const off_t left = std::max<off_t>(st.st_size - position, 0);
        if (static_cast<uint64_t>(left) > maxBytes)
            throw Error(tooLarge);
        bytes.reserve(static_cast<size_t>(left));
    }
    uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ReadSome(fd, chunk, sizeof chunk);
        if (n < 0)
            ThrowSystemError("Cannot read", path, errno);
        if (n == 0)
            break;
        // The test is written as a subtraction so nothing can overflow near UINT64_MAX. Earlier
        // chunks keep bytes.size() at or below maxBytes, so the difference is never negative: with
        // a cap of 100 and 90 bytes held, a 20-byte chunk is refused.
        if (static_cast<uint64_t>(n) > maxBytes - bytes.size())
            throw Error(tooLarge);
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes,
                                   const std::string& tooLarge) {
    // UniqueFd closes the descriptor whether the read returns or throws.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        ThrowSystemError("Cannot open", path, errno);
    return ReadWholeOpenFile(fd.Get(), path, maxBytes, tooLarge);
}

bool ReadFilePrefix(int fd, uint64_t length, std::vector<uint8_t>& bytes) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    // A length of kNoFileSizeCap takes the file's current size.
    bytes.resize(
        static_cast<size_t>(std::min<uint64_t>(length, static_cast<uint64_t>(st.st_size))));
    const ssize_t n = ReadFullyAt(fd, bytes.data(), bytes.size(), 0);
    if (n < 0)
        return false;
    // If the file shrank after fstat, the vector is trimmed to what was actually read.
    bytes.resize(static_cast<size_t>(n));
    return true;
}

}  // namespace kn
