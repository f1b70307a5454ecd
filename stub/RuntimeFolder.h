#pragma once

#include <ctime>
#include <string>

#include "platform/base/FolderLock.h"
#include "stub/RuntimeUnpack.h"

namespace kn {

// The viewer's unpacked runtime, shared by every notebook executable of one build: the folder
// kRuntimeFolderPrefix + the pack's name under the stub's root (mode 0700). The object holds a
// shared lock on it, so no sweep removes it while it is in use.
struct RuntimeFolder {
    std::string path;
    FolderLock lock;
};

// Where a runtime may be unpacked: its folder's name, and when something that is not a folder of
// ours stands there (a link, a file, another user's folder: never followed, moved or removed) the
// next of a few sibling names, "<name>-2", "<name>-3", ...
inline constexpr int kRuntimeFolderNames = 4;

// The runtime folder of the pack at offset of the open file, reused when it is there and whole
// by the given check, unpacked otherwise: into a private folder that is renamed to the runtime's
// name once it is whole (when another executable got there first, its folder is taken). A folder
// of ours that is there but not whole is moved aside under a private folder's name, which the
// sweep of stale folders removes once no viewer uses it. Raises kn::Error when the pack is
// damaged or no folder can be made; nothing of a failed unpacking is left.
RuntimeFolder PrepareRuntime(const std::string& root, int fd, uint64_t offset, uint64_t size,
                             const RuntimePackHeader& header, const std::string& name,
                             RuntimeCheck check);

// After a viewer that failed to start: checks the runtime's content and, when it differs from
// the pack, lets go of it, moves it aside and unpacks it again into `runtime`. False when it was
// whole (nothing changed then). Raises kn::Error as PrepareRuntime does.
bool RepairRuntime(RuntimeFolder& runtime, const std::string& root, int fd, uint64_t offset,
                   uint64_t size, const RuntimePackHeader& header, const std::string& name);

// Whether the runtime folder of the pack is there and whole by its sizes (nothing is locked or
// changed).
bool RuntimeIsReady(const std::string& root, const RuntimePackHeader& header);

// Runtime folders unused this long are removed by the sweep.
inline constexpr time_t kRuntimeKeptSeconds = 30 * 24 * 60 * 60;

// Removes the runtime folders directly under root that no process holds and that no executable
// has used for keptSeconds (their lock file's time is the last use). Folders of others, links
// and files are left alone. Never raises; returns the number removed.
int SweepUnusedRuntimes(const std::string& root, time_t keptSeconds);

}  // namespace kn
