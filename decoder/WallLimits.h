#pragma once

// The decode helper's wall: the limits it sets on itself once its libraries are loaded and
// before it reads a byte of any file, none of which it can lift again.

#include <cstdint>

namespace kn {

// The address space for decodes of at most budgetBytes: the process's own, measured now, the
// budget and room for the small allocations a decode makes beside it.
uint64_t WallAddressSpace(uint64_t budgetBytes);

// Sets the limits: address space, processor time (kHelperLifetimeCpuSeconds over the process's
// life), no file written (RLIMIT_FSIZE 0) and no core dump, no new privileges, and a seccomp
// filter that allows what decoding needs: memory, time, threads and their wake-up descriptors,
// reading and writing the descriptors it holds, its socket's messages, its own processor limit.
// Opening a path or making a file is refused (EPERM); making a socket, running a program,
// forking, connecting or tracing ends the process. Returns false, with errno, when a limit could
// not be set.
bool CloseWall(uint64_t addressSpaceBytes);

// The processor time the process has used, in seconds.
double CpuSecondsUsed();

// Gives the next decode `seconds` more of processor time (soft limit: SIGXCPU ends the process
// past it), within the lifetime limit.
void AllowCpuSeconds(double seconds);

}  // namespace kn
