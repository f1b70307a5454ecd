#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace kn {

// The engine's reads and writes of file descriptors. A signal handler installed without
// SA_RESTART cuts a blocking call short (EINTR), and reads and writes may move fewer bytes than
// asked: these functions go on until the work is done, so their callers never loop themselves.
// They raise nothing and allocate nothing (a forked child may call them); failures come back as
// -1 or false with errno set.

// Calls `call` again as long as a signal interrupts it (it returns a negative value with errno
// EINTR); returns its first other result. For the waits and copies that are no plain read or
// write (waitpid, poll, flock, copy_file_range).
template <class Call>
auto RetryInterrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}

// One read(2): what it gives (0 at the end of the file), or -1 with errno set. For pipes and
// readers that take what is there now.
ssize_t ReadSome(int fd, void* buffer, size_t size);

// Reads until `size` bytes are in or the file ends: the count read, less than `size` only at the
// end, or -1 with errno set.
ssize_t ReadFully(int fd, void* buffer, size_t size);
// The same at `offset` (pread(2)); the file's position stays where it was.
ssize_t ReadFullyAt(int fd, void* buffer, size_t size, uint64_t offset);

// Writes all `size` bytes: true, or false with errno set (ENOSPC for a write that takes nothing).
bool WriteFully(int fd, const void* data, size_t size);
// The same at `offset` (pwrite(2)); the file's position stays where it was.
bool WriteFullyAt(int fd, const void* data, size_t size, uint64_t offset);

}  // namespace kn
