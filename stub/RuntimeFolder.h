#pragma once

#include <ctime>
#include <string>

#include "platform/base/FolderLock.h"
#include "stub/RuntimeUnpack.h"

namespace kn {

// The viewer's unpacked runtime, shared by every notebook executable of one build: the folder
// kRuntimeFolderPrefix + the pack's name under the cache root (mode 0700). The object holds a
// shared lock on it, so no sweep removes it while it is in use.
struct RuntimeFolder {
    std::string path;
    FolderLock lock;
};

// The runtime folder of the pack at offset of the open file, reused when it is there and whole,
// unpacked otherwise: into a private folder that is renamed to the runtime's name once it is
// whole (when another executable got there first, its folder is taken). A folder that is there
// but not whole is moved aside for the sweep. Raises kn::Error when the pack is damaged or the
// folder cannot be made; nothing of a failed unpacking is left.
RuntimeFolder PrepareRuntime(const std::string& root, int fd, uint64_t offset, uint64_t size,
                             const RuntimePackHeader& header, const std::string& name);

// Whether the runtime folder of the pack is there and whole (nothing is locked or changed).
bool RuntimeIsReady(const std::string& root, const RuntimePackHeader& header);

// Runtime folders unused this long are removed by the sweep.
inline constexpr time_t kRuntimeKeptSeconds = 30 * 24 * 60 * 60;

// Removes the runtime folders directly under root that no process holds and that no executable
// has used for keptSeconds (their lock file's time is the last use). Folders of others, links
// and files are left alone. Never raises; returns the number removed.
int SweepUnusedRuntimes(const std::string& root, time_t keptSeconds);

}  // namespace kn
