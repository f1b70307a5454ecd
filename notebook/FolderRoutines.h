#pragma once

#include <functional>
#include <string>

namespace kn {

// Removes one non-folder entry of an open folder, as unlinkat(2) does (0, or -1 with errno).
using UnlinkEntryFunction = std::function<int(int folderFd, const char* name)>;

// Deletes every file and subfolder of a folder, whatever their permissions and hidden or not,
// then the folder itself. Symbolic links are removed, never followed. Each file that resists
// deletion is reported as "Could NOT delete <path>" through the notifier and the rest goes on.
// A path that is not a folder (missing, a file, a link) is left alone. Returns true always.
// unlinkEntry replaces the removal of a single file (tests make a file resist with it).
bool DeleteFolderTree(const std::string& folder, const UnlinkEntryFunction& unlinkEntry = {});

// Counts the entries other than folders that match a mask: a path whose last element may hold
// the wildcards "*" and "?" (every other character matches itself). Hidden and read-only files
// are counted. 0 when nothing matches or the folder does not exist.
int CountFiles(const std::string& mask);

}  // namespace kn
