/*
 * Implements the four full reads and writes on one loop, Fully, which retries interrupted calls
 * and advances the pointer and the offset by what each call moved until the request is done.
 */
#include "platform/base/FileIo.h"

#include <unistd.h>

namespace kn {
namespace {

// The loops of the four full transfers: `transfer(pointer, size, offset)` moves what it can.
template <class Pointer, class Transfer>
ssize_t Fully(Pointer data, size_t size, uint64_t offset, bool stopAtZero, Transfer transfer) {
    size_t done = 0;
    while (done < size) {
        // offset + done is ignored by the read and write lambdas, whose file position advances by
        // itself, and is used by pread and pwrite.
        const ssize_t n =
            RetryInterrupted([&] { return transfer(data + done, size - done, offset + done); });
        if (n < 0)
            return -1;
        // For reads, zero is the end of the file: the loop stops and returns the short count
        // collected so far.
        if (n == 0) {
            if (stopAtZero)
                break;
            // A write that takes nothing would never end; the disk has no room for it.
            errno = ENOSPC;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t ReadSome(int fd, void* buffer, size_t size) {
    return RetryInterrupted([&] { return ::read(fd, buffer, size); });
}

ssize_t ReadFully(int fd, void* buffer, size_t size) {
    return Fully(static_cast<unsigned char*>(buffer), size, 0, true,
                 [fd](unsigned char* p, size_t n, uint64_t) { return ::read(fd, p, n); });
}

ssize_t ReadFullyAt(int fd, void* buffer, size_t size, uint64_t offset) {
    return Fully(static_cast<unsigned char*>(buffer), size, offset, true,
                 [fd](unsigned char* p, size_t n, uint64_t at) {
                     return ::pread(fd, p, n, static_cast<off_t>(at));
                 });
}

// Fully's count is folded into a bool; for writes a non-negative result only comes once every byte
// is written.
bool WriteFully(int fd, const void* data, size_t size) {
    return Fully(static_cast<const unsigned char*>(data), size, 0, false,
                 [fd](const unsigned char* p, size_t n, uint64_t) { return ::write(fd, p, n); }) >=
           0;
}

bool WriteFullyAt(int fd, const void* data, size_t size, uint64_t offset) {
    return Fully(static_cast<const unsigned char*>(data), size, offset, false,
                 [fd](const unsigned char* p, size_t n, uint64_t at) {
                     return ::pwrite(fd, p, n, static_cast<off_t>(at));
                 }) >= 0;
}

}  // namespace kn
