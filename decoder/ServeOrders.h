#pragma once

// The decode helper's work behind its wall: orders read from its socket, each decoded in this
// process and answered with the pictures written into the memfd that came with it.

#include <cstdint>

namespace kn {

// Notes every allocation of a decode that fails (a C++ allocation, a Qt reader's own limit,
// libpng's), so that its refusal is for memory. Call once, before the libraries start.
void WatchMemory();

// Serves orders from `socket` until the program closes it; returns the process's exit code.
int ServeOrders(int socket);

}  // namespace kn
